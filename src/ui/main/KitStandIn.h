#pragma once
// Plain Qt stand-ins for the skin kit's classes, with the kit's names and calls, until the kit
// itself is in the tree. Pictures are not drawn: buttons show their captions or a short name.
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QCheckBox>
#include <QSlider>
#include <string>

class CDlgBasic : public QDialog {
 public:
  explicit CDlgBasic(QWidget* pParent = nullptr);
  // Built-in background by number: fixes the window's size.
  void SetBackground(int nPicture);
  void SetBackgroundFile(const char* szPath, int nWidth, int nHeight);
  // Balloon beside the control with a language text (error: 3000 ms, else 1000 ms).
  void ShowBalloon(QWidget* pControl, uint32_t dwTextId, bool bError);
};

class CSkinButton : public QPushButton {
 public:
  explicit CSkinButton(QWidget* pParent);
  void SetImage(const char* szPath, int nFrames, int nFlag);
  void SetCaption(const std::u16string& szCaption);
  void SetTooltip(const std::u16string& szText, bool bActivate = true);
  int SetColour(int nIndex, QColor colour, bool bRepaint = false);
  const QString& ImagePath() const { return m_szImage; }
  int Frames() const { return m_nFrames; }

 private:
  QString m_szImage;
  int m_nFrames = 0;
};

class CSkinLabel : public QLabel {
 public:
  explicit CSkinLabel(QWidget* pParent);
  void SetText(const std::u16string& szText);
  void SetTextColour(QColor colour);
};

class CSkinComboBox : public QComboBox {
 public:
  explicit CSkinComboBox(QWidget* pParent);
  void SetDropImage(const char* szPath, int nFrames, bool bKeepEdit);
  int AddString(const std::u16string& szText);
  void SetCurSel(int nIndex);
  int GetCurSel() const { return currentIndex(); }
  void ResetContent() { clear(); }
};

class CSkinCheckBox : public QCheckBox {
 public:
  explicit CSkinCheckBox(QWidget* pParent);
  void SetImages(const char* szSelected, const char* szUnselected, int nFrames);
  void SetText(const std::u16string& szText);
  void SetCheck(bool bChecked) { setChecked(bChecked); }
  bool GetCheck() const { return isChecked(); }
};

class CSkinSlider : public QSlider {
 public:
  explicit CSkinSlider(QWidget* pParent);
  void Attach(int nMin, int nMax);
  void SetPos(int nValue);
  int GetPos() const { return value(); }
};

class CDlgMessageBox : public CDlgBasic {
 public:
  explicit CDlgMessageBox(QWidget* pParent = nullptr, bool bCancel = true);
  void SetText(const std::u16string& szText);

 private:
  QLabel* m_pText;
};
