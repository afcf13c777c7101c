/*
 * Pack puts the four values into one word, brightness in the low byte and hue in the high byte,
 * and Unpack restores them exactly.
 */
#include "media/PictureAdjust.h"

uint32_t PictureAdjust::Pack() const {
  return uint32_t(uint8_t(chBrightness)) | uint32_t(uint8_t(chContrast)) << 8 |
         uint32_t(uint8_t(chSaturation)) << 16 | uint32_t(uint8_t(chHue)) << 24;
}

PictureAdjust PictureAdjust::Unpack(uint32_t dwPacked) {
  return {int8_t(dwPacked & 0xFF), int8_t((dwPacked >> 8) & 0xFF), int8_t((dwPacked >> 16) & 0xFF),
          int8_t(dwPacked >> 24)};
}
