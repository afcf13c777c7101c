#pragma once
// Body of the viewer command (code 0x08): sub-command word, five parameter words and a CRC-32
// check value.
#include <array>
#include <cstddef>
#include <cstdint>

constexpr size_t VIEWER_COMMAND_BYTES = 32;

using ViewerCommandBody = std::array<uint8_t, VIEWER_COMMAND_BYTES>;

ViewerCommandBody BuildViewerCommand(uint32_t dwSubCommand, uint32_t dwP1 = 0, uint32_t dwP2 = 0,
                                     uint32_t dwP3 = 0, uint32_t dwP4 = 0, uint32_t dwP5 = 0);
