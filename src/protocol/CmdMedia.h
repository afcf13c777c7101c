#pragma once
// Media control, audio data and version: request bodies and answer readers.
#include <cstddef>
#include <cstdint>
#include <span>

#include "protocol/CmdBody.h"
#include "protocol/OnlineRecords.h"

constexpr uint8_t CMD_START_VIDEO = 0x41;
constexpr uint8_t CMD_STOP_VIDEO = 0x42;
constexpr uint8_t CMD_AUDIO_DATA = 0x4E;
constexpr uint8_t CMD_GET_VERSION = 0x09;

constexpr size_t PROOF_BYTES = 16;
constexpr size_t AUDIO_MAX_BYTES = 480;

// Media port on which the client receives a stream kind (0 live, 1 and 2 record playback);
// bSecond selects the download port of a kind.
uint16_t MediaPortFor(uint32_t dwStreamKind, bool bSecond);

// 0x41: proof, media address and port, 0, stream kind (24 bytes).
CmdBody BuildStartVideoBody(std::span<const uint8_t, PROOF_BYTES> proof, uint32_t dwMediaIp,
                            uint32_t dwStreamKind, bool bSecond);
// 0x42: the proof.
CmdBody BuildStopVideoBody(std::span<const uint8_t, PROOF_BYTES> proof);
// 0x4E: 0x81, 0, sequence, camera id (its own wire bytes), data. Empty when the data exceeds
// AUDIO_MAX_BYTES: such a block is not sent.
CmdBody BuildAudioBody(uint16_t usSequence, uint32_t dwDVIPID, std::span<const uint8_t> data);

// 0xC1. Status 2 when the answer is too short to carry one.
StartVideoAnswer ReadStartVideoAnswer(CPacket& body);
// 0x89.
VersionReport ReadVersionReport(CPacket& body);
