#pragma once
// Where decoded pictures go: the video session and the live players hand every picture they
// decode to a frame sink, which the window wraps for drawing.
#include <cstdint>

// One decoded picture in 32-bit pixels 0xffRRGGBB, read as native 32-bit words (on a
// little-endian machine the bytes are B, G, R, 0xff): the layout of Qt's QImage::Format_RGB32, so
// the window wraps the pixels without converting them.
struct VideoPicture {
  uint32_t nWidth = 0;
  uint32_t nHeight = 0;
  uint32_t nStride = 0;  // bytes from one row to the next
  const uint8_t* pPixels = nullptr;
  // Microseconds. The video session gives the steady-clock time at which the picture's data was
  // added; the live players give the stream's presentation time.
  int64_t llTimestampUs = 0;
};

class IFrameSink {
 public:
  // Called on the decoding thread, never on the loop thread. The picture and its pixels are valid
  // only during the call: a sink that keeps the picture copies it.
  virtual void OnVideoPicture(const VideoPicture& picture) = 0;

 protected:
  ~IFrameSink() = default;
};
