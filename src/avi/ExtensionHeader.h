#pragma once
// The extension header in front of the picture data of the cameras' video frames: byte 0 is its
// length, bytes 2-5 and 6-9 hold the frame's time (seconds and microseconds) in host order, as the
// media engine leaves them. In AVI files the header is rebuilt to carry the file's title.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

constexpr size_t EXTENSION_HEADER_MIN = 10;
constexpr size_t EXTENSION_HEADER_MAX = 255;
// Title characters that fit: (255 - 10 - 3) / 2.
constexpr size_t EXTENSION_TITLE_MAX_CHARS = 121;

struct ExtensionTime {
  uint32_t dwSeconds = 0;
  uint32_t dwMicroseconds = 0;
};

// The time of a frame that begins with an extension header of at least 10 bytes, shorter than the frame.
std::optional<ExtensionTime> ReadExtensionTime(const uint8_t* pFrame, size_t nLength);
// The time in units of 0.1 ms.
int64_t ExtensionTimeUnits(const ExtensionTime& time);

// Rebuilds the frame's header with the first 121 characters of the title (UTF-16LE, a 16-bit zero
// after them): byte 0 = 13 + 2n, bytes 1-9 copied, byte 10 = 2n + 2. An empty title gives the 10
// copied bytes alone. Returns the new header's length, or 0 when the frame's header length is below
// 10 or not below the frame's length.
size_t RebuildExtensionHeader(const uint8_t* pFrame, size_t nLength, std::u16string_view szTitle,
                              uint8_t (&header)[EXTENSION_HEADER_MAX]);
