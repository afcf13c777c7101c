#pragma once
// Combo box with a white face, the current item's text and an arrow frame strip at the right edge.
// Items are wide texts kept by the control, or pictures (item text "pic"). SelChange reaches the
// owner when the user picks an item, not when the program sets one.
#include <QComboBox>
#include <string>

#include "ui/skin/FrameStrip.h"

class CSkinComboBox final : public QComboBox {
  Q_OBJECT

 public:
  static constexpr int CB_ERR = -1;

  explicit CSkinComboBox(QWidget* pParent = nullptr, int nId = 0);

  // The arrow strip (normally "PictureSkin\\Dropdown.jpg", 3 frames). With bKeepEdit the combo keeps
  // an edit part, narrowed by one frame; otherwise the face shows the current item.
  bool SetDropImage(const QString& szPath, int nFrames, bool bKeepEdit);
  int AddString(const QString& szText);
  int AddString(const std::u16string& szText);
  int AddString(const char* pszText);  // 8-bit text of the current language's code page
  // A picture item; its text is "pic".
  int AddImageItem(const QPixmap& picture);
  // An index below 0 (or past the end) clears the face; returns the index or CB_ERR.
  int SetCurSel(int nIndex);
  int GetCurSel() const { return currentIndex(); }
  int GetCount() const { return count(); }
  QString GetLBText(int nIndex) const { return itemText(nIndex); }
  void ResetContent() { clear(); }

  // Arrow frame for the current state.
  int ArrowFrameIndex() const { return FrameIndex(m_bHover, m_bPressed, !isEnabled()); }
  QRect ArrowRect() const;

 signals:
  void SelChange(int nIndex);

 protected:
  void paintEvent(QPaintEvent* pEvent) override;
  void resizeEvent(QResizeEvent* pEvent) override;
  void mousePressEvent(QMouseEvent* pEvent) override;
  void mouseReleaseEvent(QMouseEvent* pEvent) override;
  void enterEvent(QEnterEvent* pEvent) override;
  void leaveEvent(QEvent* pEvent) override;
  void hidePopup() override;

 private:
  void PlaceEdit();

  CFrameStrip m_arrow;
  bool m_bKeepEdit = false;
  bool m_bHover = false;
  bool m_bPressed = false;
};
