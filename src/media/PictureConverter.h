#pragma once
// Converts decoded pictures into the pixel layout a consumer wants (the frame sink's 32-bit
// pixels, RGB24 for PNG files), at the decoded size, with the picture adjustment applied.
#include <atomic>
#include <cstdint>
#include <vector>

#include "media/PictureAdjust.h"

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

struct SwsContext;

struct ConvertedPicture {
  uint32_t nWidth = 0;
  uint32_t nHeight = 0;
  uint32_t nStride = 0;
  const uint8_t* pPixels = nullptr;  // the converter's buffer, valid until its next conversion
};

// Convert is used by one thread at a time; SetAdjust may be called from any thread.
class CPictureConverter {
 public:
  // The largest picture shown: a stream that announces more (a hostile server can announce any
  // size) is refused before any buffer of its size is made.
  static constexpr uint32_t MAX_WIDTH = 2560, MAX_HEIGHT = 2000;

  explicit CPictureConverter(AVPixelFormat enTarget);
  ~CPictureConverter();
  CPictureConverter(const CPictureConverter&) = delete;
  CPictureConverter& operator=(const CPictureConverter&) = delete;

  void SetAdjust(const PictureAdjust& adjust) { m_dwAdjust.store(adjust.Pack()); }
  PictureAdjust GetAdjust() const { return PictureAdjust::Unpack(m_dwAdjust.load()); }
  // False when the frame's format cannot be converted or the picture is larger than the maximum.
  bool Convert(const AVFrame& frame, ConvertedPicture& out);

 private:
  bool Prepare(const AVFrame& frame, const PictureAdjust& adjust);
  // Points the source's chroma planes at a turned copy; leaves formats without 8-bit chroma planes.
  void TurnHue(const AVFrame& frame, int8_t chHue, const uint8_t* pSource[4], int nSourceStride[4]);

  const AVPixelFormat m_enTarget;
  std::atomic<uint32_t> m_dwAdjust{0};
  SwsContext* m_pSws = nullptr;
  int m_nWidth = 0, m_nHeight = 0;
  int m_nFormat = -1;
  int m_nColorSpace = -1;
  int m_nRange = -1;
  uint32_t m_dwAppliedAdjust = ~0u;
  std::vector<uint8_t> m_chroma;  // turned U and V planes
  std::vector<uint8_t> m_pixels;
};
