#pragma once
// Record-query packets as a camera reads and answers them: a 16-byte header (magic 0xB0, the
// code, the camera's record-protocol version in bytes 8-9) and a big-endian body.
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "CommandHeader.h"
#include "Recordings.h"

namespace camsim {

constexpr uint8_t kRecordMagic = 0xB0;
constexpr size_t kRecordHeaderSize = 16;

// The online envelope codes that carry record-query packets.
constexpr uint8_t kCodeRecordReliable = 0x59;  // u32 transfer sequence + packet
constexpr uint8_t kCodeRecordAck = 0xD9;       // u32 transfer sequence acknowledged

struct RecordSide {
  std::vector<RecordingConfig> recordings;
  uint16_t usMsVersion;
  CameraId id;  // whose recordings these are
};

// The answer packet to a request packet, or nothing (not a question this camera answers, a wrong
// magic, or another camera's id). Throws CWireError when the packet is too short.
std::optional<std::vector<uint8_t>> AnswerRecordQuery(std::span<const uint8_t> packet, const RecordSide& side,
                                                      const char* pszLabel);

}  // namespace camsim
