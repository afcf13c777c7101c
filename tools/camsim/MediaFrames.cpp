/*
 * Builds the byte layouts a camera sends: a video or audio frame header in front of the codec
 * bytes, the 12-byte playback prefix in front of a whole frame, and the cut of a frame into
 * numbered datagrams. Each function writes through its own CWireWriter and returns the bytes, so a
 * caller builds a frame, may prefix it, then segments it.
 */
#include "MediaFrames.h"

#include <algorithm>

#include "Wire.h"

namespace camsim {
namespace {

constexpr uint8_t kSegmentWhole = 0;
constexpr uint8_t kSegmentLast = 1;
constexpr uint8_t kSegmentMore = 2;
// Offsets go on the wire divided by 256; with 1280-byte payloads each offset is a whole multiple:
// 0, 5, 10, ...
constexpr uint32_t kOffsetUnit = 256;

// Writes the low byte first, unlike w.WriteU16; only the GSM audio sequence number uses it.
void WriteU16Le(CWireWriter& w, uint16_t v) {
  w.WriteU8(static_cast<uint8_t>(v));
  w.WriteU8(static_cast<uint8_t>(v >> 8));
}

}  // namespace

std::vector<uint8_t> BuildVideoFrame(uint8_t byMode, uint16_t usSeq, uint8_t ucSubSeq, const CameraId& id,
                                     const FrameTime& time, std::span<const uint8_t> picture) {
  CWireWriter w;
  w.WriteU8(byMode);
  w.WriteU8(ucSubSeq);
  w.WriteU16(usSeq);
  w.WriteBytes(id);  // the id's own wire bytes: the client reads them little-endian, as its dwDVIPID
  if (HasExtensionHeader(byMode)) {
    // The length byte counts the whole extension header: itself, the zero byte and the two 4-byte
    // time words make 10.
    w.WriteU8(kExtensionHeaderBytes);
    w.WriteU8(0);
    w.WriteU32(time.uSeconds);
    w.WriteU32(time.uMicroseconds);
  }
  w.WriteBytes(picture);
  return std::move(w.Data());
}

std::vector<uint8_t> BuildAudioFrame(uint8_t byMode, uint16_t usSeq, const CameraId& id,
                                     uint32_t uFirstSample, std::span<const uint8_t> samples) {
  CWireWriter w;
  w.WriteU8(byMode);
  w.WriteU8(0);
  if (byMode == kModeGsm) {
    WriteU16Le(w, usSeq);
  } else {
    w.WriteU16(usSeq);
  }
  w.WriteBytes(id);
  if (byMode == kModeUlaw) w.WriteU32(uFirstSample);
  w.WriteBytes(samples);
  return std::move(w.Data());
}

std::vector<uint8_t> PrefixPlayback(std::span<const uint8_t> frame, uint32_t uPosition,
                                    uint32_t uSecondWord) {
  CWireWriter w;
  w.WriteU32(0);
  w.WriteU32(uPosition);
  w.WriteU32(uSecondWord);
  w.WriteBytes(frame);
  return std::move(w.Data());
}

std::vector<std::vector<uint8_t>> SegmentFrame(std::span<const uint8_t> frame, uint16_t usSequence) {
  std::vector<std::vector<uint8_t>> datagrams;
  bool bWhole = frame.size() <= kSegmentPayloadBytes;
  // The datagrams.empty() test makes an empty frame still give one datagram, of type 0 with no
  // payload. A 3000-byte frame gives 1280 bytes at offset 0 (type 2), 1280 at offset 5 (type 2)
  // and 440 at offset 10 (type 1).
  for (size_t uOffset = 0; uOffset < frame.size() || datagrams.empty(); uOffset += kSegmentPayloadBytes) {
    size_t uLength = std::min(kSegmentPayloadBytes, frame.size() - uOffset);
    bool bLast = uOffset + uLength == frame.size();
    CWireWriter w;
    w.WriteU8(bWhole ? kSegmentWhole : (bLast ? kSegmentLast : kSegmentMore));
    w.WriteU8(0);
    w.WriteU16(usSequence);
    w.WriteU32(static_cast<uint32_t>(uOffset / kOffsetUnit));
    w.WriteBytes(frame.subspan(uOffset, uLength));
    datagrams.push_back(std::move(w.Data()));
  }
  return datagrams;
}

}  // namespace camsim
