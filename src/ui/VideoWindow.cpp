/*
 * Takes pictures from a player thread and paints them on the GUI thread through a handoff of three
 * images guarded by a mutex. OnVideoPicture copies each picture into the spare image and makes it
 * the waiting one; each paint moves the waiting image to the shown one and keeps old memory as the
 * spare. A waiting picture replaced before it is painted counts as dropped, and only one repaint
 * request is queued at a time. Without a picture, the window asks its background callback what to
 * draw.
 */
#include "ui/VideoWindow.h"

#include <QKeyEvent>
#include <QPainter>
#include <cstring>

#include "log/DebugLog.h"
#include "media/SteadyClock.h"
#include "ui/skin/SkinAccessible.h"

// ShrinkOnly uses the own-stream display's fit. Otherwise the picture is scaled to the largest
// size that keeps its aspect and is centered: 1280x720 in 726x545 becomes 726x408 at (0, 68).
QRect PictureRect(PictureFit enFit, QSize picture, QSize client) {
  if (enFit == PictureFit::ShrinkOnly) {
    const VideoRect rect =
        COwnStreamDisplay::FitVideo(uint32_t(std::max(0, picture.width())),
                                    uint32_t(std::max(0, picture.height())), client.width(), client.height());
    return {rect.nX, rect.nY, rect.nWidth, rect.nHeight};
  }
  if (picture.isEmpty() || client.isEmpty()) return {};
  const QSize fitted = picture.scaled(client, Qt::KeepAspectRatio);
  return {(client.width() - fitted.width()) / 2, (client.height() - fitted.height()) / 2, fitted.width(),
          fitted.height()};
}

CVideoWindow::CVideoWindow(QWidget* pParent) : QWidget(pParent) {
  // Opaque painting holds because paintEvent first fills the whole area; strong focus lets the
  // window receive the T key.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setFocusPolicy(Qt::StrongFocus);
  SkinAccessible::SetAccessibleRole(*this, QAccessible::Graphic);
}

void CVideoWindow::OnVideoPicture(const VideoPicture& picture) {
  if (picture.pPixels == nullptr || picture.nWidth == 0 || picture.nHeight == 0) return;
  QImage image;
  {
    std::lock_guard lock(m_mutex);
    // The spare is taken out under the lock so that the copy below runs without holding it.
    image = std::move(m_spare);
    m_spare = QImage();
  }
  const int nWidth = int(picture.nWidth), nHeight = int(picture.nHeight);
  // A spare of another size or format cannot be reused, so a new image is made.
  if (image.width() != nWidth || image.height() != nHeight || image.format() != QImage::Format_RGB32)
    image = QImage(nWidth, nHeight, QImage::Format_RGB32);
  if (image.isNull()) return;
  // Rows are copied one at a time because the source stride may be larger than width times 4
  // bytes.
  const size_t nRowBytes = size_t(nWidth) * 4;
  for (int y = 0; y < nHeight; ++y)
    std::memcpy(image.scanLine(y), picture.pPixels + size_t(y) * picture.nStride, nRowBytes);
  {
    std::lock_guard lock(m_mutex);
    ++m_stats.ulPicturesReceived;
    // A waiting picture still here was never painted, so it counts as dropped and is replaced.
    if (!m_waiting.isNull()) ++m_stats.ulPicturesDropped;
    std::swap(m_waiting, image);
    m_llWaitingUs = SteadyNowUs();
    m_llWaitingPictureUs = picture.llTimestampUs;
    if (!image.isNull()) m_spare = std::move(image);  // the stale picture's memory serves the next one
  }
  // Pictures that arrive before the queued repaint runs only replace the waiting one. The flag is
  // cleared before update, so a later picture queues a new repaint.
  if (!m_bUpdatePosted.exchange(true))
    QMetaObject::invokeMethod(
        this,
        [this] {
          m_bUpdatePosted = false;
          update();
        },
        Qt::QueuedConnection);
}

void CVideoWindow::ClearPicture() {
  std::lock_guard lock(m_mutex);
  // Both pictures are dropped so the next paint draws the background; the spare memory is kept.
  m_waiting = QImage();
  m_shown = QImage();
  update();
}

void CVideoWindow::SetOverlayText(const QString& szText) {
  // Equal text skips the repaint, so a timed overlay update with unchanged values costs nothing.
  if (szText == m_szOverlay) return;
  m_szOverlay = szText;
  update();
}

VideoWindowStats CVideoWindow::Stats() const {
  std::lock_guard lock(m_mutex);
  return m_stats;
}

QImage CVideoWindow::Grab() { return grab().toImage(); }

bool CVideoWindow::TakeWaitingPicture() {
  std::lock_guard lock(m_mutex);
  if (m_waiting.isNull()) return false;
  QImage previous = std::move(m_shown);
  m_shown = std::move(m_waiting);
  m_waiting = QImage();
  // The old shown image becomes the spare only when there is none and its size matches, because
  // OnVideoPicture would discard a mismatched one.
  if (m_spare.isNull() && previous.size() == m_shown.size()) m_spare = std::move(previous);
  m_llShownPictureUs = m_llWaitingPictureUs;
  ++m_stats.ulPicturesDrawn;
  m_stats.llLastHandoverUs = SteadyNowUs() - m_llWaitingUs;
  return true;
}

void CVideoWindow::paintEvent(QPaintEvent*) {
  const bool bHadPicture = !m_shown.isNull();  // m_shown changes on this thread only
  const bool bNewPicture = TakeWaitingPicture();
  // The time to the first picture of a view shows in the log (the start benchmark reads it).
  if (bNewPicture && !bHadPicture)
    VLOG(3, "CVideoWindow::paintEvent: first picture %dx%d painted", m_shown.width(), m_shown.height());
  QPainter painter(this);
  painter.fillRect(rect(), BACKGROUND_BRUSH);
  if (m_shown.isNull()) {
    DrawBackground(painter);
  } else {
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // The picture is placed by the current fit; the area around it keeps the fill.
    painter.drawImage(PictureRect(m_enFit, m_shown.size(), size()), m_shown);
  }
  if (!m_szOverlay.isEmpty()) {
    // The box is sized to the text within an 8-pixel margin, then padded and filled translucent
    // black behind the text.
    const QRect box = painter.boundingRect(QRect(8, 8, width() - 16, height() - 16),
                                           Qt::AlignLeft | Qt::AlignTop, m_szOverlay);
    painter.fillRect(box.adjusted(-4, -3, 4, 3), QColor(0, 0, 0, 160));
    painter.setPen(QColor(120, 255, 140));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignTop, m_szOverlay);
  }
  // The callback gets the picture's timestamp and the paint time, only for paints that took a new
  // picture.
  if (bNewPicture && m_fnDrawn) m_fnDrawn(m_llShownPictureUs, SteadyNowUs());
}

void CVideoWindow::DrawBackground(QPainter& painter) {
  const Background background = m_fnBackground ? m_fnBackground() : Background{};
  switch (background.enKind) {
    case DisplayBackground::Picture:
      // The background picture is drawn at its own size, centered; without one, only the fill
      // remains.
      if (!m_background.isNull())
        painter.drawImage(
            QPoint((width() - m_background.width()) / 2, (height() - m_background.height()) / 2),
            m_background);
      break;
    case DisplayBackground::Hint:
      painter.setPen(QColor(230, 230, 230));
      painter.drawText(rect(), Qt::AlignCenter, background.szHint);
      break;
    case DisplayBackground::Plain:
      break;
  }
}

void CVideoWindow::mouseDoubleClickEvent(QMouseEvent*) {
  if (m_fnFullScreen) m_fnFullScreen();
}

void CVideoWindow::keyPressEvent(QKeyEvent* pEvent) {
  // T without modifiers starts talking once, ignores auto-repeat, and is not passed on.
  if (pEvent->key() == Qt::Key_T && pEvent->modifiers() == Qt::NoModifier) {
    if (!pEvent->isAutoRepeat() && m_fnTalkKey) m_fnTalkKey(true);
    return;
  }
  // In full screen any other key calls the full-screen callback, and the key is then handled as
  // usual.
  if (isFullScreen() && m_fnFullScreen) m_fnFullScreen();
  QWidget::keyPressEvent(pEvent);
}

void CVideoWindow::keyReleaseEvent(QKeyEvent* pEvent) {
  // Releasing T stops talking; repeated releases from auto-repeat are ignored.
  if (pEvent->key() == Qt::Key_T && !pEvent->isAutoRepeat() && m_fnTalkKey) {
    m_fnTalkKey(false);
    return;
  }
  QWidget::keyReleaseEvent(pEvent);
}
