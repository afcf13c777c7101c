#pragma once
// Check box or radio button drawn from two frame strips (selected, unselected) with its text to the
// right. A click on an enabled box inverts it and emits clicked(); keeping radio buttons exclusive is
// the owner's job. Transparent over the owner's background. Tab reaches it, Space inverts it like a
// click, and with the focus its text carries the kit's focus mark.
#include <QColor>
#include <QWidget>
#include <string>

#include "ui/skin/FrameStrip.h"

class CSkinCheckBox final : public QWidget {
  Q_OBJECT

 public:
  static constexpr const char* kBoxSelect = "PictureSkin\\ChkBtn_Box_Select.jpg";
  static constexpr const char* kBoxUnselect = "PictureSkin\\ChkBtn_Box_Unselect.jpg";
  static constexpr const char* kRoundSelect = "PictureSkin\\ChkBtn_Round_Select.jpg";
  static constexpr const char* kRoundUnselect = "PictureSkin\\ChkBtn_Round_Unselect.jpg";

  explicit CSkinCheckBox(QWidget* pParent = nullptr, int nId = 0);

  // Box style: 1 frame; radio style (and its "_Gray" and "_Bright" variants): 3 frames.
  void SetImages(const QString& szSelected, const QString& szUnselected, int nFrames);
  void SetCheck(bool bChecked);
  bool GetCheck() const { return m_bChecked; }
  void SetText(const QString& szText);
  void SetText(const std::u16string& szText);
  void SetText(const char* pszText);  // 8-bit text of the current language's code page
  QString Text() const { return m_szText; }
  void SetTextColour(QColor colour);
  void SetFont(const QFont& font) { setFont(font); }
  void Enable(bool bEnable) { setEnabled(bEnable); }
  // What a click does: an enabled box inverts and emits clicked().
  void Click();

  // The strip shown now (empty when that strip is missing) and its frame for the current state.
  const CFrameStrip& CurrentStrip() const { return m_bChecked ? m_selected : m_unselected; }
  int CurrentFrameIndex() const { return FrameIndex(m_bHover, m_bPressed, !isEnabled()); }
  // Where the box and the text are drawn.
  QRect ImageRect() const;
  QRect TextRect() const;

 Q_SIGNALS:
  void clicked();

 protected:
  void paintEvent(QPaintEvent* pEvent) override;
  void mousePressEvent(QMouseEvent* pEvent) override;
  void mouseReleaseEvent(QMouseEvent* pEvent) override;
  void enterEvent(QEnterEvent* pEvent) override;
  void leaveEvent(QEvent* pEvent) override;
  void keyPressEvent(QKeyEvent* pEvent) override;

 private:
  CFrameStrip m_selected, m_unselected;
  bool m_bChecked = false;
  bool m_bHover = false;
  bool m_bPressed = false;
  QString m_szText;
  QColor m_textColour;
};
