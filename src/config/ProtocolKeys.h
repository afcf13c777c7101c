#pragma once
// Constants of the camera protocol that must match the cameras in use. They are settings
// (section [PROTOCOL] of the settings file) with these built-in defaults, and are never logged.
#include <array>
#include <cstdint>

struct ProtocolKeys {
  std::array<uint8_t, 8> packetKey{0x3A, 0x9F, 0x51, 0xC7, 0x08, 0xE4, 0x6B, 0x2D};  // packetkey
  uint8_t packetMask = 0xA5;                                                         // packetmask
  uint32_t proofAddend1 = 0x1F2E3D4C;                                                // proofaddend1
  uint32_t proofAddend2 = 0x5B6A7988;                                                // proofaddend2
};
