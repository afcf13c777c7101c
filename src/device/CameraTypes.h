#pragma once
// Play types and the camera-type tests the windows use.
#include <cstdint>

#include "device/DeviceInfo.h"

// The device manager's selected play type; 0 while nothing is selected.
enum PlayType : uint32_t {
  PT_NONE = 0,
  PT_REALTIME = 1,
  PT_SD_CARD_PLAYBACK = 2,
  PT_SECOND_PLAYBACK = 3,  // the second record-playback type
};

// Stream kind carried by requests that start media: 0, 1, 2 for play types 1, 2, 3. Any other play
// type is an assertion.
uint32_t StreamKindFromPlayType(uint32_t enPlayType);

// False only for a top-level camera the finder knows whose sub-type is 41.
bool TestSubType(uint32_t dwDVIPID, const DeviceFinder& finder);
// Category 1 (TYPE_D): true for the types 20, 21, 22, 27, 30-34 and 39; category 2 (TYPE_M): false
// only for type 1; any other category: true.
bool TestCategoryType(uint32_t dwCameraUIType, uint32_t dwCameraType);
// True for the types 20, 21, 22 and 30.
bool TestType(uint32_t dwCameraType);
