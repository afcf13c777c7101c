#pragma once
// Media frames as a camera sends them: the type byte of the mode, the group and frame counters, the
// camera id, the extension header of the video modes that have one, the 12-byte prefix of playback
// streams, and the cut into datagrams of an 8-byte segment header and at most 1280 payload bytes.
#include <cstdint>
#include <span>
#include <vector>

#include "CommandHeader.h"

namespace camsim {

// Type bytes (modes) of the media frames.
constexpr uint8_t kModeMpeg4 = 0x11;          // MPEG-4, no extension header
constexpr uint8_t kModeMpeg4Nibble = 0x31;    // MPEG-4, no extension header, low nibble kept
constexpr uint8_t kModeMpeg4Extended = 0x51;  // MPEG-4 with extension header
constexpr uint8_t kModeH264Extended = 0x61;   // H.264 with extension header
constexpr uint8_t kModeGsm = 0x21;            // audio kind 0: usSeq little-endian
constexpr uint8_t kModeAac = 0x71;            // audio kind 1
constexpr uint8_t kModeUlaw = 0x81;           // audio kind 2: 4 bytes before the samples

constexpr size_t kMediaHeaderBytes = 8;
constexpr size_t kExtensionHeaderBytes = 10;
constexpr size_t kPlaybackPrefixBytes = 12;
constexpr size_t kUlawPrefixBytes = 4;
constexpr size_t kSegmentHeaderBytes = 8;
constexpr size_t kSegmentPayloadBytes = 1280;

constexpr bool HasExtensionHeader(uint8_t byMode) {
  return byMode == kModeMpeg4Extended || byMode == kModeH264Extended;
}

// The extension header's two words: the frame's time in seconds and microseconds.
struct FrameTime {
  uint32_t uSeconds = 0;
  uint32_t uMicroseconds = 0;
};

std::vector<uint8_t> BuildVideoFrame(uint8_t byMode, uint16_t usSeq, uint8_t ucSubSeq, const CameraId& id,
                                     const FrameTime& time, std::span<const uint8_t> picture);
// For mu-law the 4 leading bytes carry the block's first sample number (big-endian).
std::vector<uint8_t> BuildAudioFrame(uint8_t byMode, uint16_t usSeq, const CameraId& id,
                                     uint32_t uFirstSample, std::span<const uint8_t> samples);
// The playback prefix in front of a frame: 4 zero bytes, then the two position words.
std::vector<uint8_t> PrefixPlayback(std::span<const uint8_t> frame, uint32_t uPosition, uint32_t uSecondWord);

// The datagrams of one frame: bSegment 0 for a frame that fits one datagram, otherwise 2 for every
// segment but the last and 1 for the last; every segment carries usSequence and its offset in
// units of 256 bytes.
std::vector<std::vector<uint8_t>> SegmentFrame(std::span<const uint8_t> frame, uint16_t usSequence);

}  // namespace camsim
