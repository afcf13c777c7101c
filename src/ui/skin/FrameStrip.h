#pragma once
// A frame strip: N pictures of equal width side by side, one per control state. A state without its
// own frame shows frame 0, so one-frame strips look the same in every state.
#include <QPixmap>
#include <QRect>

class QPainter;

enum SkinFrame {
  SKIN_FRAME_NORMAL = 0,
  SKIN_FRAME_HOVER = 1,
  SKIN_FRAME_PRESSED = 2,
  SKIN_FRAME_DISABLED = 3
};

// Disabled wins over pressed, pressed over hover.
int FrameIndex(bool bHover, bool bPressed, bool bDisabled);

class CFrameStrip {
 public:
  CFrameStrip() = default;
  CFrameStrip(QPixmap strip, int nFrames);

  bool IsNull() const { return m_strip.isNull(); }
  int FrameCount() const { return m_nFrames; }
  // One frame in logical pixels.
  QSize FrameSize() const;
  // Logical rectangle of the frame drawn for an index: frame 0 when the strip has no such frame.
  QRect SourceRect(int nIndex) const;
  void Draw(QPainter& painter, QPoint at, int nIndex) const;

 private:
  QPixmap m_strip;
  int m_nFrames = 1;
};
