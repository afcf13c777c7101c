/*
 * Measures UTF-8 byte widths: a cut that never splits a character, and the UTF-8 size of UTF-16
 * text.
 */
#include "protocol/Utf8Width.h"

#include <cstdint>

size_t Utf8Prefix(std::string_view text, size_t nBytes) {
  if (text.size() <= nBytes) return text.size();
  size_t n = nBytes;
  while (n > 0 && (static_cast<uint8_t>(text[n]) & 0xC0) == 0x80) --n;
  return n;
}

size_t Utf8Length(std::u16string_view text) {
  size_t nBytes = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    const char16_t c = text[i];
    const bool bPair =
        c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
    if (bPair) {
      nBytes += 4;
      ++i;
    } else {
      // A lone surrogate is in the 3-byte range.
      nBytes += c < 0x80 ? 1 : c < 0x800 ? 2 : 3;
    }
  }
  return nBytes;
}
