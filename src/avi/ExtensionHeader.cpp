/*
 * Reads a frame's time from the camera extension header and rebuilds that header with a UTF-16LE
 * title. Both act only when byte 0 is at least 10 and leaves picture data after the header.
 */
#include "avi/ExtensionHeader.h"

#include <algorithm>
#include <cstring>

namespace {
bool HasExtensionHeader(const uint8_t* pFrame, size_t nLength) {
  return pFrame != nullptr && nLength > 0 && pFrame[0] >= EXTENSION_HEADER_MIN && pFrame[0] < nLength;
}
}  // namespace

std::optional<ExtensionTime> ReadExtensionTime(const uint8_t* pFrame, size_t nLength) {
  if (!HasExtensionHeader(pFrame, nLength)) return std::nullopt;
  ExtensionTime time;
  // memcpy reads the unaligned fields; the bytes stay in host order.
  std::memcpy(&time.dwSeconds, pFrame + 2, sizeof time.dwSeconds);
  std::memcpy(&time.dwMicroseconds, pFrame + 6, sizeof time.dwMicroseconds);
  return time;
}

int64_t ExtensionTimeUnits(const ExtensionTime& time) {
  // 5 s and 123456 µs give 50000 + 1234 = 51234 units; microseconds below 100 are dropped.
  return int64_t(time.dwSeconds) * 10000 + time.dwMicroseconds / 100;
}

size_t RebuildExtensionHeader(const uint8_t* pFrame, size_t nLength, std::u16string_view szTitle,
                              uint8_t (&header)[EXTENSION_HEADER_MAX]) {
  if (!HasExtensionHeader(pFrame, nLength)) return 0;
  std::memcpy(header + 1, pFrame + 1, EXTENSION_HEADER_MIN - 1);
  const size_t nChars = std::min(szTitle.size(), EXTENSION_TITLE_MAX_CHARS);
  if (nChars == 0) {
    header[0] = uint8_t(EXTENSION_HEADER_MIN);
    return EXTENSION_HEADER_MIN;
  }
  // With three title characters: total 19, byte 10 = 8, characters at 11-16, the zero at 17-18.
  // With 121 characters the header fills exactly 255 bytes.
  const size_t nTotal = 13 + 2 * nChars;
  header[0] = uint8_t(nTotal);
  header[10] = uint8_t(2 * nChars + 2);
  for (size_t i = 0; i < nChars; ++i) {
    header[11 + 2 * i] = uint8_t(szTitle[i]);
    header[12 + 2 * i] = uint8_t(szTitle[i] >> 8);
  }
  header[nTotal - 2] = 0;
  header[nTotal - 1] = 0;
  return nTotal;
}
