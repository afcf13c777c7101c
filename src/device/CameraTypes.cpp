/*
 * Maps play types to the stream kinds that media requests carry, and tests camera types against
 * fixed value lists. None of these functions keeps state. Only TestSubType looks up a device, and
 * it does so through the caller's finder.
 */
#include "device/CameraTypes.h"

#include <algorithm>
#include <initializer_list>

#include "config/CameraCategory.h"
#include "log/DebugLog.h"

namespace {

constexpr uint32_t CAMERA_SUBTYPE_41 = 41;

// A linear search of the short literal list; an empty list gives false.
bool IsOneOf(uint32_t dwValue, std::initializer_list<uint32_t> values) {
  return std::find(values.begin(), values.end(), dwValue) != values.end();
}

}  // namespace

// PT_NONE and any value above PT_SECOND_PLAYBACK reach the default, which reports an assertion
// instead of returning a kind.
uint32_t StreamKindFromPlayType(uint32_t enPlayType) {
  switch (enPlayType) {
    case PT_REALTIME:
      return 0;
    case PT_SD_CARD_PLAYBACK:
      return 1;
    case PT_SECOND_PLAYBACK:
      return 2;
    default:
      ASSERT_REPORT("StreamKindFromPlayType enPlayType:%d", static_cast<int>(enPlayType));
  }
}

bool TestSubType(uint32_t dwDVIPID, const DeviceFinder& finder) {
  // Only top-level records are searched, so a child id is not found and passes the test.
  const DeviceInfo* pDevice = finder(dwDVIPID, CAMERA_MASK_TOP_LEVEL);
  return pDevice == nullptr || pDevice->stCapabilityInfo.dwCameraSubType != CAMERA_SUBTYPE_41;
}

bool TestCategoryType(uint32_t dwCameraUIType, uint32_t dwCameraType) {
  if (dwCameraUIType == CATEGORY_TYPE_D)
    return IsOneOf(dwCameraType, {20, 21, 22, 27, 30, 31, 32, 33, 34, 39});
  if (dwCameraUIType == CATEGORY_TYPE_M) return dwCameraType != 1;
  // A category other than the two named ones accepts every type.
  return true;
}

bool TestType(uint32_t dwCameraType) { return IsOneOf(dwCameraType, {20, 21, 22, 30}); }
