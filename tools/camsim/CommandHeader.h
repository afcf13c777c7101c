#pragma once
// The 16-byte header of the online command datagrams, as a camera sends and reads it.
#include <array>
#include <cstdint>
#include <span>
#include <vector>

#include "Wire.h"

namespace camsim {

constexpr uint8_t kCommandMagic = 0x90;
constexpr uint8_t kIgnoredMagic = 0x5B;  // '[': datagrams the client drops without a word
constexpr size_t kHeaderSize = 16;
constexpr size_t kMaxDatagram = 2560;

using CameraId = std::array<uint8_t, 4>;  // the id bytes in wire order

struct CommandHeader {
  uint8_t byMagic = 0;
  uint8_t byCode = 0;
  uint16_t usTotalLength = 0;
  uint32_t dwSource = 0;     // a request's source: the client's address, big-endian on the wire
  CameraId byDestination{};  // a request's destination: a camera id or zero
};

// Reads the header; throws CWireError when fewer than 16 bytes are there.
CommandHeader ReadCommandHeader(CWireReader& reader);

// Header plus body. The destination of an answer is an IPv4 address (host order here).
std::vector<uint8_t> BuildAnswer(uint8_t byCode, const CameraId& source, uint32_t dwDestination,
                                 std::span<const uint8_t> body);

}  // namespace camsim
