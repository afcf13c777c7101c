/*
 * Implements the skinned window base. The constructor installs the accessibility factory, chooses
 * frameless top-level or embedded-widget flags by Kind, and loads the fonts and shared pictures.
 * SetBackground and SetBackgroundFile pass the picture to TakeBackground, which sizes and places
 * the window. Every paint draws the background and then the subclass's PaintOverBackground. The
 * key and mouse handlers add default-button Enter and background dragging only for the Dialog
 * kind; panes fall through to plain widget handling.
 */
#include "ui/skin/DlgBasic.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QWindow>

#include "ui/UiText.h"
#include "ui/skin/AccessibleCheck.h"
#include "ui/skin/BalloonTip.h"
#include "ui/skin/CaptionPainter.h"
#include "ui/skin/ControlId.h"
#include "ui/skin/SkinAccessible.h"
#include "ui/skin/SkinImage.h"
#include "ui/skin/SkinLabel.h"
#include "ui/skin/SkinPalette.h"

namespace {
constexpr int kErrorBalloon_ms = 3000;
constexpr int kOkBalloon_ms = 1000;

QFont KitFont(int nPoints, bool bBold) {
  QFont font("Arial");
  font.setPointSize(nPoints);
  font.setWeight(bBold ? QFont::Bold : QFont::Normal);
  return font;
}
}  // namespace

CDlgBasic::CDlgBasic(QWidget* pParent, Kind enKind)
    : QDialog(pParent),
      m_enKind(enKind),
      m_fontLarge(KitFont(11, false)),
      m_fontBold(KitFont(10, true)),
      m_fontNormal(KitFont(10, false)),
      m_fontNormal2(KitFont(10, false)),
      m_bmpBalloonOK(SkinImage("PictureSkin\\Balloon_OK.jpg")),
      m_bmpBalloonError(SkinImage("PictureSkin\\Balloon_Error.jpg")),
      m_bmpEditBig(SkinImage("PictureSkin\\Edit_Big.jpg")),
      m_bmpEditSmall(SkinImage("PictureSkin\\Edit_Small.jpg")),
      m_bmpEditPTZSpeed(SkinImage("PictureSkin\\Edit_PTZSpeed.jpg")),
      m_bmpEditUpdateCamList(SkinImage("PictureSkin\\Edit_UpdateCamList.jpg")) {
  // Installed before any child control is made, so accessibility queries for the kit's controls
  // reach its factory; later calls do nothing.
  SkinAccessible::Install();
  // A pane must be a plain widget inside its parent. A dialog has no system frame, so its
  // background and dragging take the place of a title bar.
  if (m_enKind == Kind::ChildPane)
    setWindowFlags(Qt::Widget);
  else
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
  setFont(m_fontNormal);
}

CDlgBasic::~CDlgBasic() = default;

bool CDlgBasic::SetBackground(int nPictureNumber) {
  QPixmap bmp = SkinBackground(nPictureNumber);
  if (bmp.isNull()) return false;
  TakeBackground(std::move(bmp));
  return true;
}

bool CDlgBasic::SetBackgroundFile(const QString& szPath) {
  QPixmap bmp = SkinImage(szPath);
  if (bmp.isNull()) return false;
  TakeBackground(std::move(bmp));
  return true;
}

void CDlgBasic::TakeBackground(QPixmap bmpBackground) {
  m_bmpBackground = std::move(bmpBackground);
  const QSize size = LogicalSize(m_bmpBackground);
  setFixedSize(size);
  // Moving to (0,0) places a pane at its parent's corner; a dialog is then moved again, to the
  // screen centre.
  move(0, 0);
  if (m_enKind == Kind::Dialog) {
    const QScreen* pScreen = screen() ? screen() : QGuiApplication::primaryScreen();
    // Example: a 400 by 300 picture, on a screen whose available area centres at (960,520), puts
    // the window's corner at (760,370).
    if (pScreen) move(pScreen->availableGeometry().center() - QPoint(size.width() / 2, size.height() / 2));
  }
  update();
}

CSkinLabel* CDlgBasic::AddTitle(const QRect& rect, int nId) {
  auto* pTitle = new CSkinLabel(this, nId);
  pTitle->setGeometry(TitleRect(rect));
  pTitle->SetFormat(m_fontNormal, CSkinLabel::DT_VCENTER | CSkinLabel::DT_SINGLELINE, &m_bmpBackground);
  pTitle->SetTextColour(SkinPalette::kText);
  return pTitle;
}

void CDlgBasic::ShowBalloon(int nCtrlId, uint32_t dwTextId, bool bError) {
  // An unknown id shows nothing.
  QWidget* pTarget = GetDlgItem(this, nCtrlId);
  if (!pTarget) return;
  CBalloonTip::Instance().Show(pTarget, UiText(dwTextId), m_fontNormal,
                               bError ? m_bmpBalloonError : m_bmpBalloonOK, 0, 0,
                               bError ? kErrorBalloon_ms : kOkBalloon_ms);
}

void CDlgBasic::ShowBalloon(int nCtrlId, const QString& szText, bool bError) {
  if (QWidget* pTarget = GetDlgItem(this, nCtrlId)) ShowBalloon(pTarget, szText, bError);
}

void CDlgBasic::ShowBalloon(QWidget* pTarget, const QString& szText, bool bError) {
  CBalloonTip::Instance().Show(pTarget, szText, m_fontNormal, bError ? m_bmpBalloonError : m_bmpBalloonOK, 0,
                               0, kOkBalloon_ms);
}

void CDlgBasic::FrameControlsWithImage(QPainter& painter, const QPixmap& bmpFrame,
                                       std::initializer_list<int> ctrlIds, int nMargin) const {
  if (bmpFrame.isNull()) return;
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  for (int nId : ctrlIds) {
    const QWidget* pControl = GetDlgItem(this, nId);
    if (!pControl || !pControl->isVisible()) continue;
    // The control's corner is mapped into this window's coordinates, because controls may sit
    // inside nested panes.
    const QRect rect(pControl->mapTo(this, QPoint(0, 0)), pControl->size());
    // Example: a 100 by 20 edit at (30,40) with nMargin 2 gets a 104 by 24 frame at (28,38).
    painter.drawPixmap(rect.adjusted(-nMargin, -nMargin, nMargin, nMargin), bmpFrame);
  }
}

void CDlgBasic::PaintOverBackground(QPainter&) {}

void CDlgBasic::paintEvent(QPaintEvent* pEvent) {
  if (m_bmpBackground.isNull()) {
    QDialog::paintEvent(pEvent);
  } else {
    // This painter ends with its block, so the painter below is the only one active when
    // PaintOverBackground runs.
    QPainter painter(this);
    painter.drawPixmap(QRect(QPoint(0, 0), LogicalSize(m_bmpBackground)), m_bmpBackground);
  }
  QPainter painter(this);
  PaintOverBackground(painter);
}

// A window takes the keyboard when it shows, with the focus on its first control.
void CDlgBasic::showEvent(QShowEvent* pEvent) {
  QDialog::showEvent(pEvent);
  if (m_enKind == Kind::Dialog) activateWindow();
  if (m_pFirstFocus) m_pFirstFocus->setFocus(Qt::ActiveWindowFocusReason);
  // In debug builds this stops with a list of any controls that lack an accessible name or role;
  // release builds compile it out.
  Q_ASSERT_X(
      NamelessControls(*this).isEmpty(), "CDlgBasic::showEvent",
      qPrintable(QStringLiteral("controls without a name or role: ") + NamelessControls(*this).join("; ")));
}

// A pane is a part of its window: Escape and Enter belong to that window and never close the pane.
void CDlgBasic::keyPressEvent(QKeyEvent* pEvent) {
  // QWidget's handler leaves the key unhandled, so the key travels on to the parent window instead
  // of reaching QDialog's Escape and Enter handling.
  if (m_enKind == Kind::ChildPane) return QWidget::keyPressEvent(pEvent);
  const bool bEnter = pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter;
  // Only bare Enter or keypad Enter presses the default button. Modified Enter, and Enter with a
  // hidden or disabled default button, go to QDialog.
  if (bEnter && (pEvent->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && m_pDefaultButton &&
      m_pDefaultButton->isVisible() && m_pDefaultButton->isEnabled()) {
    m_pDefaultButton->click();
    return;
  }
  QDialog::keyPressEvent(pEvent);
}

// A press on the background of a top-level window moves the window: through the window system when
// it can (Wayland, X11), else by following the pointer.
void CDlgBasic::mousePressEvent(QMouseEvent* pEvent) {
  if (m_enKind != Kind::Dialog || pEvent->button() != Qt::LeftButton) return QDialog::mousePressEvent(pEvent);
  // When the window system runs the move itself, no manual drag starts.
  if (windowHandle() && windowHandle()->startSystemMove()) return;
  m_bDragging = true;
  // Example: a press at screen (500,300) on a window framed from (400,250) stores (100,50), so the
  // window follows with the pointer kept at that spot.
  m_dragOffset = pEvent->globalPosition().toPoint() - frameGeometry().topLeft();
}

void CDlgBasic::mouseMoveEvent(QMouseEvent* pEvent) {
  if (!m_bDragging) return QDialog::mouseMoveEvent(pEvent);
  move(pEvent->globalPosition().toPoint() - m_dragOffset);
}

void CDlgBasic::mouseReleaseEvent(QMouseEvent* pEvent) {
  m_bDragging = false;
  QDialog::mouseReleaseEvent(pEvent);
}
