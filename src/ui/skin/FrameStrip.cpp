/*
 * FrameIndex maps a control state to a frame number, SourceRect turns that number into a logical
 * rectangle in the strip, and Draw scales the rectangle by the pixmap's device pixel ratio to pick
 * device pixels.
 */
#include "ui/skin/FrameStrip.h"

#include <QPainter>

#include "ui/skin/SkinImage.h"

int FrameIndex(bool bHover, bool bPressed, bool bDisabled) {
  if (bDisabled) return SKIN_FRAME_DISABLED;
  if (bPressed) return SKIN_FRAME_PRESSED;
  return bHover ? SKIN_FRAME_HOVER : SKIN_FRAME_NORMAL;
}

CFrameStrip::CFrameStrip(QPixmap strip, int nFrames)
    : m_strip(std::move(strip)), m_nFrames(nFrames < 1 ? 1 : nFrames) {}

QSize CFrameStrip::FrameSize() const {
  const QSize size = LogicalSize(m_strip);
  return {size.width() / m_nFrames, size.height()};
}

QRect CFrameStrip::SourceRect(int nIndex) const {
  const QSize frame = FrameSize();
  const int nStripWidth = LogicalSize(m_strip).width();
  // Example: a 300-wide strip of 3 frames has 100-wide frames. Index 2 reads x 200, while index 3
  // would end at 400, past 300, so frame 0 is used.
  const int nX = nIndex * frame.width() + frame.width() > nStripWidth ? 0 : nIndex * frame.width();
  return {QPoint(nX, 0), frame};
}

void CFrameStrip::Draw(QPainter& painter, QPoint at, int nIndex) const {
  if (m_strip.isNull()) return;
  const QRect source = SourceRect(nIndex);
  const qreal dRatio = m_strip.devicePixelRatio();
  const QRectF deviceSource(source.x() * dRatio, source.y() * dRatio, source.width() * dRatio,
                            source.height() * dRatio);
  painter.drawPixmap(QRectF(at, source.size()), m_strip, deviceSource);
}
