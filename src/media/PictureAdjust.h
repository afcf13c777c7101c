#pragma once
// Picture adjustment: four signed values of -128..127, in the order brightness, contrast,
// saturation, hue; 0 leaves the picture as decoded.
//   brightness b: adds b levels (of 255) to the luma
//   contrast c:   multiplies the luma around black by 1 + c/128 (0 .. about 2)
//   saturation s: multiplies the chroma by 1 + s/128 (0 grey .. about 2)
//   hue h:        turns the chroma by h * 180/128 degrees
#include <cstdint>

struct PictureAdjust {
  int8_t chBrightness = 0;
  int8_t chContrast = 0;
  int8_t chSaturation = 0;
  int8_t chHue = 0;

  bool operator==(const PictureAdjust&) const = default;
  // The four values in one word, for handing the adjustment across threads.
  uint32_t Pack() const;
  static PictureAdjust Unpack(uint32_t dwPacked);
};
