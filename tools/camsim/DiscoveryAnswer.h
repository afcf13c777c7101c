#pragma once
// Body of the discovery answer (code 0x81) from a camera's configuration.
#include <cstdint>
#include <vector>

#include "Scenario.h"

namespace camsim {

constexpr uint8_t kCodeDiscovery = 0x01;
constexpr uint8_t kCodeDiscoveryAnswer = 0x81;

// Flag byte at body offset 52.
constexpr uint8_t kFlagHasSD = 0x01;
constexpr uint8_t kFlagReachedByUnicast = 0x02;
constexpr uint8_t kFlagHasWifi = 0x04;
constexpr uint8_t kFlagChildList = 0x08;
constexpr uint8_t kFlagHas3G = 0x10;
constexpr uint8_t kFlagFrameRange = 0x20;

// nChildren records from the camera's child list follow when nChildren > 0.
std::vector<uint8_t> BuildDiscoveryAnswerBody(const CameraConfig& camera, uint32_t nChildren,
                                              bool bReachedByUnicast);

}  // namespace camsim
