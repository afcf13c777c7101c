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
constexpr uint8_t kCodeRecordPlain = 0x44;     // a packet without transfer sequence: the record-data ack

struct RecordSide {
  std::vector<RecordingConfig> recordings;
  uint16_t usMsVersion;
};

// The other end of a record conversation: the client (its address field) and the camera id its
// requests name, the camera's own or one of a recorder's channels' (they share the recordings).
struct RecordPeer {
  uint32_t dwClient = 0;
  CameraId id{};
  auto operator<=>(const RecordPeer&) const = default;
};

// The requests that control a record stream. Their packets are acknowledged and not answered.
constexpr uint8_t kRecordStart = 0x32;  // u32 mode, u8 0, u8 speed, u32 start, u32 0, u32 end, u32 0
constexpr uint8_t kRecordStop = 0x34;
constexpr uint8_t kRecordPause = 0x36;
constexpr uint8_t kRecordResume = 0x38;
constexpr uint8_t kRecordSound = 0x3A;  // u32 1 on, 0 off
constexpr uint8_t kRecordSpeed = 0x3C;  // u8 speed
constexpr uint8_t kRecordNextFrame = 0x42;
constexpr uint8_t kRecordSetupA = 0x6A;  // u32 flag: 0 playback on the first playback port, 1 the second
constexpr uint8_t kRecordSetupB = 0x6C;
constexpr uint8_t kRecordFinished = 0x40;  // from the camera: the record stream has ended
constexpr uint8_t kRecordDataAck = 0x41;   // u32 n, n x u32 send sequence, u32 max continuous ack
constexpr uint32_t kRecordModePlayback = 2;

struct PlaybackRequest {
  uint8_t byCode = 0;
  uint32_t dwValue = 0;  // start: the mode; sound: on; set-up: the flag
  uint8_t bySpeed = 1;   // start and speed
  uint32_t dwStart = 0;  // start: record times
  uint32_t dwEnd = 0;
};

// The stream control a request packet carries, or nothing for other packets. Throws CWireError
// when the packet is too short for its fields.
std::optional<PlaybackRequest> ReadPlaybackRequest(std::span<const uint8_t> packet);
// The packet that tells the client its record stream has ended.
std::vector<uint8_t> RecordFinishedPacket(uint16_t usMsVersion);

// The answer packet to a request packet about the camera id, or nothing (not a question this camera
// answers, a wrong magic, or another camera's id). Throws CWireError when the packet is too short.
std::optional<std::vector<uint8_t>> AnswerRecordQuery(std::span<const uint8_t> packet, const RecordSide& side,
                                                      const CameraId& id, const char* pszLabel);

}  // namespace camsim
