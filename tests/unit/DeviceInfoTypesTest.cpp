/*
 * Checks the camera category and type predicates against fixed sets for every type number from 0
 * to 63. It also checks TestSubType through a stub finder, and the mapping from play type to
 * stream kind, including the throw and log line for play types outside it.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "LogCapture.h"
#include "device/CameraTypes.h"
#include "log/Exceptions.h"

namespace {

// Every type number of the camera-type table range against the published sets.
TEST(DeviceInfoTypesTest, CategoryAndTypeTests) {
  // The types category 1 accepts; kTypes is the smaller set TestType accepts.
  const std::set<uint32_t> kTypeDTypes = {20, 21, 22, 27, 30, 31, 32, 33, 34, 39};
  const std::set<uint32_t> kTypes = {20, 21, 22, 30};
  for (uint32_t dwType = 0; dwType < 64; ++dwType) {
    SCOPED_TRACE(dwType);
    EXPECT_EQ(TestCategoryType(1, dwType), kTypeDTypes.count(dwType) == 1);
    // Category 2 accepts every type except 1, and categories 0 and 3 accept every type.
    EXPECT_EQ(TestCategoryType(2, dwType), dwType != 1);
    EXPECT_TRUE(TestCategoryType(0, dwType));
    EXPECT_TRUE(TestCategoryType(3, dwType));
    EXPECT_EQ(TestType(dwType), kTypes.count(dwType) == 1);
  }
}

TEST(DeviceInfoTypesTest, SubTypeTestLooksUpTopLevelCameras) {
  DeviceInfo device;
  uint32_t dwAskedMask = 0;
  DeviceInfo* pFound = nullptr;
  // The stub finder records the mask it was asked with and returns whatever pFound points at.
  const DeviceFinder finder = [&](uint32_t, uint32_t dwMask) {
    dwAskedMask = dwMask;
    return pFound;
  };
  const struct {
    bool bKnown;
    uint32_t dwSubType;
    bool bResult;
  } cases[] = {{false, 41, true}, {true, 41, false}, {true, 40, true}, {true, 0, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dwSubType);
    device.stCapabilityInfo.dwCameraSubType = c.dwSubType;
    pFound = c.bKnown ? &device : nullptr;
    EXPECT_EQ(TestSubType(5, finder), c.bResult);
    EXPECT_EQ(dwAskedMask, CAMERA_MASK_TOP_LEVEL);
  }
}

TEST(DeviceInfoTypesTest, StreamKindFollowsThePlayType) {
  EXPECT_EQ(StreamKindFromPlayType(PT_REALTIME), 0u);
  EXPECT_EQ(StreamKindFromPlayType(PT_SD_CARD_PLAYBACK), 1u);
  EXPECT_EQ(StreamKindFromPlayType(PT_SECOND_PLAYBACK), 2u);
  // 0 and 4 lie outside the three play types; each must throw and log its own value.
  for (uint32_t enPlayType : {0u, 4u}) {
    CLogCapture log(0);
    EXPECT_THROW(StreamKindFromPlayType(enPlayType), CMyExceptionExit);
    EXPECT_TRUE(log.Contains("StreamKindFromPlayType enPlayType:" + std::to_string(enPlayType)));
  }
}

}  // namespace
