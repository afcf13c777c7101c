#pragma once
// Base of every window: the background picture (a built-in number or a skin file) that also fixes the
// window's size, the four fonts, the balloon icons and edit frames, dragging frameless windows by
// their background, balloon tips beside controls and edit frames drawn under controls. From the
// keyboard a dialog answers Enter with its default button and Escape with Cancel, and gives the
// focus to its first control when it shows.
#include <QAbstractButton>
#include <QDialog>
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <initializer_list>

class CSkinLabel;

class CDlgBasic : public QDialog {
  Q_OBJECT

 public:
  enum class Kind {
    Dialog,     // a top-level window without a frame, moved by dragging its background
    ChildPane,  // a pane inside its parent, placed by its owner
  };
  CDlgBasic(QWidget* pParent, Kind enKind);
  ~CDlgBasic() override;

  // Replace the background and take its size; the window moves to (0,0) of its parent, a top-level
  // window then centres itself on the screen. False, and nothing changes, when the picture is missing.
  bool SetBackground(int nPictureNumber);
  bool SetBackgroundFile(const QString& szPath);
  const QPixmap& Background() const { return m_bmpBackground; }

  // The window's title label in the normal font and the title colour, laid out in the title band
  // (TitleRect) for the rectangle the window gives it. Call after SetBackground.
  CSkinLabel* AddTitle(const QRect& rect, int nId = 0);

  // The button Enter presses wherever the focus is in the dialog (a focused button takes Enter itself).
  void SetDefaultButton(QAbstractButton* pButton) { m_pDefaultButton = pButton; }
  // The control that has the focus when the dialog shows.
  void SetFirstFocus(QWidget* pControl) { m_pFirstFocus = pControl; }

  // The balloon beside a visible control: error icon for 3000 ms, else the OK icon for 1000 ms.
  void ShowBalloon(int nCtrlId, uint32_t dwTextId, bool bError);
  // Variants with a ready text or a window: 1000 ms.
  void ShowBalloon(int nCtrlId, const QString& szText, bool bError);
  void ShowBalloon(QWidget* pTarget, const QString& szText, bool bError);

  // Stretches the frame over every listed visible control, grown by nMargin pixels on each side.
  // Call it from PaintOverBackground.
  void FrameControlsWithImage(QPainter& painter, const QPixmap& bmpFrame, std::initializer_list<int> ctrlIds,
                              int nMargin) const;

  const QFont& LargeFont() const { return m_fontLarge; }
  const QFont& BoldFont() const { return m_fontBold; }
  const QFont& NormalFont() const { return m_fontNormal; }
  const QFont& NormalFont2() const { return m_fontNormal2; }
  const QPixmap& BalloonOkIcon() const { return m_bmpBalloonOK; }
  const QPixmap& BalloonErrorIcon() const { return m_bmpBalloonError; }
  const QPixmap& EditBigFrame() const { return m_bmpEditBig; }
  const QPixmap& EditSmallFrame() const { return m_bmpEditSmall; }
  const QPixmap& EditPTZSpeedFrame() const { return m_bmpEditPTZSpeed; }
  const QPixmap& EditUpdateCamListFrame() const { return m_bmpEditUpdateCamList; }

 protected:
  // Drawn after the background in every painting pass (edit frames and the like).
  virtual void PaintOverBackground(QPainter& painter);

  void paintEvent(QPaintEvent* pEvent) override;
  void showEvent(QShowEvent* pEvent) override;
  void keyPressEvent(QKeyEvent* pEvent) override;
  void mousePressEvent(QMouseEvent* pEvent) override;
  void mouseMoveEvent(QMouseEvent* pEvent) override;
  void mouseReleaseEvent(QMouseEvent* pEvent) override;

 private:
  void TakeBackground(QPixmap bmpBackground);

  Kind m_enKind;
  QPixmap m_bmpBackground;
  QFont m_fontLarge, m_fontBold, m_fontNormal, m_fontNormal2;
  QPixmap m_bmpBalloonOK, m_bmpBalloonError;
  QPixmap m_bmpEditBig, m_bmpEditSmall, m_bmpEditPTZSpeed, m_bmpEditUpdateCamList;
  QPointer<QAbstractButton> m_pDefaultButton;
  QPointer<QWidget> m_pFirstFocus;
  bool m_bDragging = false;
  QPoint m_dragOffset;  // pointer position inside the window when the drag began
};
