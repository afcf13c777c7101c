#pragma once
// Text label drawn over the part of the owner's background that lies beneath it (white when the owner
// has none), so it looks transparent over the skin. A label can name a control (its buddy) for screen
// readers, and a value label can be read after its caption label.
#include <QColor>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QWidget>
#include <string>

class CSkinLabel final : public QWidget {
  Q_OBJECT

 public:
  // Text format flags, as the windows give them.
  static constexpr unsigned DT_CENTER = 0x1;
  static constexpr unsigned DT_RIGHT = 0x2;
  static constexpr unsigned DT_VCENTER = 0x4;
  static constexpr unsigned DT_BOTTOM = 0x8;
  static constexpr unsigned DT_WORDBREAK = 0x10;
  static constexpr unsigned DT_SINGLELINE = 0x20;
  static constexpr int kMaxText = 260;

  explicit CSkinLabel(QWidget* pParent = nullptr, int nId = 0);

  // pBackground: the owner's background picture (drawn at the owner's origin), or null.
  void SetFormat(const QFont& font, unsigned uFormat = DT_BOTTOM, const QPixmap* pBackground = nullptr);
  // At most 260 characters are kept.
  void SetText(const QString& szText);
  void SetText(const std::u16string& szText);
  void SetText(const char* pszText);  // 8-bit text of the current language's code page
  QString Text() const { return m_szText; }
  void SetTextColour(QColor colour);
  // The control this label names: its accessible name follows the label's text.
  void SetBuddy(QWidget* pControl);
  // The label whose text is read before this one's (a value after its caption).
  void SetCaptionLabel(CSkinLabel* pCaption) { m_pCaption = pCaption; }
  // What screen readers read: the caption's text and this text.
  QString AccessibleText() const;

  // Qt alignment and wrapping for the format flags.
  static int QtFlags(unsigned uFormat);

 protected:
  void paintEvent(QPaintEvent* pEvent) override;

 private:
  unsigned m_uFormat = DT_BOTTOM;
  const QPixmap* m_pBackground = nullptr;
  QString m_szText;
  QColor m_textColour = Qt::black;
  QPointer<QWidget> m_pBuddy;
  QPointer<CSkinLabel> m_pCaption;
};
