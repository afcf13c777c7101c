// Which steps of the query plan apply to a camera, by its kind, its discovery flags, its
// capability and, for a recorder's channel, the recorder's capability.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <vector>

#include "device/QueryPlan.h"

namespace {

// Reduces the status list to its step numbers, so a case checks only which steps apply, not their
// order or their done and stored flags.
std::set<int> Steps(const DeviceInfo& device, const DeviceInfo* pParent) {
  std::set<int> steps;
  for (const QueryStepStatus& step : QueryPlanStatus(device, pParent)) steps.insert(step.nStep);
  return steps;
}

// Takes the first set by value and returns it widened by the second, so the shared base sets below
// stay unchanged when a case builds its expected set.
std::set<int> Union(std::set<int> a, const std::set<int>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

// Steps every SINGLE camera is asked, and the shares of a recorder and of its channels.
const std::set<int> kSingle = {2, 3, 4, 5, 6, 7, 9, 10, 14, 15, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28};
// A recorder keeps the network and system steps and a channel the video and recording ones:
// kParent and kChild together give exactly kSingle, with steps 2 and 9 in both.
const std::set<int> kParent = {2, 3, 4, 5, 6, 7, 9, 10, 14, 15, 20};
const std::set<int> kChild = {2, 9, 19, 21, 22, 23, 24, 25, 26, 27, 28};

// The category counts only together with a stored capability answer; the cases show category 1
// adding steps 8, 11 and 13, categories 2 and 3 adding 8, 12 and 13, and any other value only 8
// and 13.
void WithCapability(DeviceInfo& device, uint32_t dwCategory) {
  device.stQueryDone.bCmdGetSensorCap = 1;
  device.stCapabilityInfo.dwCameraUIType = dwCategory;
}

// Single cameras and recorders gain steps 1, 16, 17 and 18 from these three flags; a channel gains
// only step 1.
void WithDiscoveryFlags(DeviceInfo& device) {
  device.stQueryDone.bFrameRangeSupport = 1;
  device.stQueryDone.bHasWifi = 1;
  device.stQueryDone.bHas3G = 1;
}

}  // namespace

TEST(DeviceManagerQueryPlan, StepsFollowKindFlagsAndCapability) {
  struct Case {
    const char* pszName;
    CameraKind enKind;
    // Gets the parent as well, so a channel case can give the recorder its capability.
    std::function<void(DeviceInfo& device, DeviceInfo& parent)> prepare;
    std::set<int> expected;
  };
  const Case cases[] = {
      {"new single camera", SINGLE, [](DeviceInfo&, DeviceInfo&) {}, kSingle},
      {"single with frame range, Wi-Fi and 3G", SINGLE,
       [](DeviceInfo& d, DeviceInfo&) { WithDiscoveryFlags(d); }, Union(kSingle, {1, 16, 17, 18})},
      {"single of category 1", SINGLE, [](DeviceInfo& d, DeviceInfo&) { WithCapability(d, 1); },
       Union(kSingle, {8, 11, 13})},
      {"single of category 2", SINGLE, [](DeviceInfo& d, DeviceInfo&) { WithCapability(d, 2); },
       Union(kSingle, {8, 12, 13})},
      {"single of category 3", SINGLE, [](DeviceInfo& d, DeviceInfo&) { WithCapability(d, 3); },
       Union(kSingle, {8, 12, 13})},
      {"single of an unlisted type", SINGLE, [](DeviceInfo& d, DeviceInfo&) { WithCapability(d, 0); },
       Union(kSingle, {8, 13})},
      {"new recorder", PARENT, [](DeviceInfo&, DeviceInfo&) {}, kParent},
      {"recorder with frame range, Wi-Fi and 3G", PARENT,
       [](DeviceInfo& d, DeviceInfo&) { WithDiscoveryFlags(d); }, Union(kParent, {1, 16, 17, 18})},
      // The sensor steps do not look at the kind; the configuration step is never a recorder's.
      {"recorder of category 1", PARENT, [](DeviceInfo& d, DeviceInfo&) { WithCapability(d, 1); },
       Union(kParent, {8, 11})},
      {"channel of a recorder without capability", CHILD, [](DeviceInfo&, DeviceInfo&) {}, kChild},
      {"channel of a recorder with capability", CHILD,
       [](DeviceInfo&, DeviceInfo& p) { WithCapability(p, 2); }, Union(kChild, {13})},
      {"channel with frame range, Wi-Fi and 3G", CHILD,
       [](DeviceInfo& d, DeviceInfo&) { WithDiscoveryFlags(d); }, Union(kChild, {1})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    DeviceInfo device;
    DeviceInfo parent;
    device.enCameraType = c.enKind;
    parent.enCameraType = PARENT;
    c.prepare(device, parent);
    // Only a channel is given its recorder; every other kind is checked with a null parent.
    EXPECT_EQ(Steps(device, c.enKind == CHILD ? &parent : nullptr), c.expected);
  }
}

// Asked, but the answer handler's lookup leaves these kinds out: never counted as missing.
TEST(DeviceManagerQueryPlan, AnswersThatCannotBeStoredDoNotKeepThePlanOpen) {
  DeviceInfo parent;
  parent.enCameraType = PARENT;
  DeviceInfo child;
  child.enCameraType = CHILD;
  child.stQueryDone.bFrameRangeSupport = 1;
  // Steps still appear in the plan but have bStored false: step 2 for a recorder, and steps 1 and
  // 9 for a channel whose frame-range flag makes step 1 apply.
  const std::pair<const DeviceInfo*, std::set<int>> cases[] = {{&parent, {2}}, {&child, {1, 9}}};
  for (const auto& [pDevice, notStored] : cases) {
    std::set<int> found;
    // A parent is passed only for the channel, as in the case table.
    for (const QueryStepStatus& step : QueryPlanStatus(*pDevice, pDevice == &child ? &parent : nullptr))
      if (!step.bStored) found.insert(step.nStep);
    EXPECT_EQ(found, notStored);
  }
}

// Step 13 for a channel depends on its recorder's capability, so with no recorder it is left out
// even when the channel's own capability flag is set.
TEST(DeviceManagerQueryPlan, ChannelWithoutKnownRecorderSkipsTheConfigurationStep) {
  DeviceInfo child;
  child.enCameraType = CHILD;
  child.stQueryDone.bCmdGetSensorCap = 1;  // a channel's own flag does not count
  EXPECT_EQ(Steps(child, nullptr).count(13), 0u);
}

TEST(DeviceManagerQueryPlan, StatusNamesTheRequestsAndTellsWhatIsMissing) {
  DeviceInfo device;
  device.enCameraType = SINGLE;
  std::vector<QueryStepStatus> steps = QueryPlanStatus(device, nullptr);
  // A new single camera gets exactly the 20 kSingle steps, in plan order from the first request to
  // the last.
  ASSERT_EQ(steps.size(), kSingle.size());
  EXPECT_STREQ(steps.front().pszRequest, "Cmd_ControlRTSP");
  EXPECT_STREQ(steps.back().pszRequest, "Cmd_GetRecordNasInfo");
  EXPECT_FALSE(IsQueryPlanComplete(device, nullptr));

  // Every answer of a plain camera stored: complete. The capability answer then opens further steps.
  for (uint8_t* pFlag : {&device.stQueryDone.bCmdGetRtsp,       &device.stQueryDone.bCmdGetVolume,
                         &device.stQueryDone.bCmdGetSensorCap,  &device.stQueryDone.bCmdGetVersion,
                         &device.stQueryDone.bCmdGetDServerIP,  &device.stQueryDone.bCmdGetUpnpStatus,
                         &device.stQueryDone.bCmdQuaryAutoScan, &device.stQueryDone.bCmdAutoScanSchedule,
                         &device.stQueryDone.bCmdGetCameraPort, &device.stQueryDone.bCmdGetNetParam,
                         &device.stQueryDone.bCmdGetTimeFormat, &device.stQueryDone.bCmdGetNTP,
                         &device.stQueryDone.bCmdGetMotion,     &device.stQueryDone.bCmdGetSnapshotServer,
                         &device.stQueryDone.bCmdGetMailInfo,   &device.stQueryDone.bCmdGetDoInfo,
                         &device.stQueryDone.bCmdGetAlarmTime,  &device.stQueryDone.bCmdGetRecordSD,
                         &device.stQueryDone.bCmdGetSDInfo,     &device.stQueryDone.bCmdGetRecordNas})
    *pFlag = 1;
  // With the capability answer already marked, category 1 opens steps 8, 11 and 13, whose flags
  // are still 0; they are reported in step order.
  device.stCapabilityInfo.dwCameraUIType = 1;
  std::vector<const char*> missing;
  for (const QueryStepStatus& step : QueryPlanStatus(device, nullptr))
    if (!step.bDone) missing.push_back(step.pszRequest);
  ASSERT_EQ(missing.size(), 3u);
  EXPECT_STREQ(missing[0], "Cmd_PTZQueryPreset");
  EXPECT_STREQ(missing[1], "SensorControl8");
  EXPECT_STREQ(missing[2], "Cmd_LoadConfig");

  // Marking the answers of those three new steps makes the whole plan complete.
  device.stQueryDone.bCmdGetPreset = 1;
  device.stQueryDone.bCmdGetSensor141A = 1;
  device.stQueryDone.bCmdGetVideoReport = 1;
  EXPECT_TRUE(IsQueryPlanComplete(device, nullptr));
}
