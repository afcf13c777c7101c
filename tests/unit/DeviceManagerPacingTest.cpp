// Pacing of the query plan: a burst of new cameras puts at most the budget on the wire per tick,
// each camera's requests stay in plan order, the selected camera's pass goes first, and a plan
// still open after its passes is asked again at a later search.
#include <map>

#include "DeviceManagerTestSupport.h"
#include "device/QueryPacer.h"
#include "device/QueryPlan.h"

using namespace dmtest;

namespace {
constexpr uint32_t FIRST_ID = 0x56000100;
// A new single camera without frame range, Wi-Fi or 3G: 18 online requests and 2 offline ones.
constexpr size_t ONLINE_REQUESTS_PER_PASS = 18;
constexpr size_t REQUESTS_PER_PASS = 20;
constexpr size_t BUDGET = CQueryPacer::REQUESTS_PER_TICK;

std::string DestinationOf(const std::string& request) { return request.substr(8 + 4, 4); }
// A camera id as requests carry it: the source id of that camera's datagrams.
std::string CameraIdBytes(uint32_t dwDVIPID) { return Datagram(0x08, dwDVIPID, {}).substr(8, 4); }
// What a request asks, whichever camera it goes to: its code and body.
std::string QuestionOf(const std::string& request) {
  return request.substr(1, 1) + request.substr(COMMAND_HEADER_SIZE);
}

// Sets the query-done flag of every answer of a new single camera but the one named.
void AnswerAllBut(DeviceInfo& device, uint8_t QueryDoneFlags::*pMissing) {
  for (uint8_t QueryDoneFlags::*pFlag :
       {&QueryDoneFlags::bCmdGetRtsp,          &QueryDoneFlags::bCmdGetVolume,
        &QueryDoneFlags::bCmdGetSensorCap,     &QueryDoneFlags::bCmdGetVersion,
        &QueryDoneFlags::bCmdGetDServerIP,     &QueryDoneFlags::bCmdGetUpnpStatus,
        &QueryDoneFlags::bCmdGetPreset,        &QueryDoneFlags::bCmdQuaryAutoScan,
        &QueryDoneFlags::bCmdAutoScanSchedule, &QueryDoneFlags::bCmdGetVideoReport,
        &QueryDoneFlags::bCmdGetCameraPort,    &QueryDoneFlags::bCmdGetNetParam,
        &QueryDoneFlags::bCmdGetTimeFormat,    &QueryDoneFlags::bCmdGetNTP,
        &QueryDoneFlags::bCmdGetMotion,        &QueryDoneFlags::bCmdGetSnapshotServer,
        &QueryDoneFlags::bCmdGetMailInfo,      &QueryDoneFlags::bCmdGetDoInfo,
        &QueryDoneFlags::bCmdGetAlarmTime,     &QueryDoneFlags::bCmdGetRecordSD,
        &QueryDoneFlags::bCmdGetSDInfo,        &QueryDoneFlags::bCmdGetRecordNas})
    device.stQueryDone.*pFlag = pFlag == pMissing ? 0 : 1;
}
}  // namespace

class DeviceManagerPacingTest : public DeviceManagerTest {
 protected:
  void SetUp() override {
    DeviceManagerTest::SetUp();
    ASSERT_TRUE(m_offlinePort.IsBound());
    Start();
  }

  // n cameras answer discovery at the same moment; true once the manager has them all.
  bool DiscoverBurst(size_t n) {
    for (size_t i = 0; i < n; ++i)
      m_camera.Send(Datagram(0x81, FIRST_ID + uint32_t(i), DiscoveryBody("Cam", "NET-0001", 0x02)), LOCAL_IP,
                    CEngCmd::PLAIN_UNICAST_PORT);
    return m_loop.RunUntil([&] { return m_notes.Count(DWORD_NOTIFYID_CAMERA_EXIST_ONLINE) == n; }, 2000);
  }
  // Every request sent since the last call, online and offline; online ones are kept in order.
  size_t TakeRequests() {
    std::vector<std::string> online = CameraRequests();
    m_online.insert(m_online.end(), online.begin(), online.end());
    return online.size() + m_offlinePort.Drain().size();
  }

  CPeerSocket m_offlinePort{CAMERA_IP, CEngOffCmd::UNICAST_PORT};
  std::vector<std::string> m_online;
};

TEST_F(DeviceManagerPacingTest, BurstOfNewCamerasIsSentAtMostTheBudgetPerTickInPlanOrder) {
  constexpr size_t CAMERAS = 12;
  ASSERT_TRUE(DiscoverBurst(CAMERAS));
  std::vector<size_t> perTick = {TakeRequests()};
  for (int nTick = 0; nTick < 10; ++nTick) {
    m_loop.Advance(CQueryPacer::PACE_PERIOD_MS);
    perTick.push_back(TakeRequests());
  }
  // 240 requests: three full ticks, the rest in the fourth, then quiet until the next pass.
  const size_t nLast = CAMERAS * REQUESTS_PER_PASS - 3 * BUDGET;
  EXPECT_EQ(perTick, (std::vector<size_t>{BUDGET, BUDGET, BUDGET, nLast, 0, 0, 0, 0, 0, 0, 0}));

  // Each camera got one whole pass, its questions in the same order as every other camera's, also
  // those whose pass was cut by the end of a tick.
  std::map<std::string, std::vector<std::string>> byCamera;
  for (const std::string& request : m_online) byCamera[DestinationOf(request)].push_back(QuestionOf(request));
  ASSERT_EQ(byCamera.size(), CAMERAS);
  const std::vector<std::string>& reference = byCamera.begin()->second;
  EXPECT_EQ(reference.size(), ONLINE_REQUESTS_PER_PASS);
  for (const auto& [szId, questions] : byCamera) EXPECT_EQ(questions, reference);
  for (size_t i = 0; i < CAMERAS; ++i)
    EXPECT_EQ(Manager().GetDevice(FIRST_ID + uint32_t(i), SINGLE)->stQueryDone.uPassCount, 1u) << i;
}

TEST_F(DeviceManagerPacingTest, SelectedCameraGoesAheadOfTheWaitingPasses) {
  constexpr size_t CAMERAS = 12;
  constexpr uint32_t SELECTED_ID = FIRST_ID + CAMERAS - 1;
  ASSERT_TRUE(DiscoverBurst(CAMERAS));
  ASSERT_EQ(TakeRequests(), BUDGET);
  m_online.clear();

  // The budget of this tick is spent: the selected camera's pass leads the next one.
  Manager().SelectDevice(SELECTED_ID, SINGLE, PT_REALTIME);
  EXPECT_EQ(TakeRequests(), 0u);
  m_loop.Advance(CQueryPacer::PACE_PERIOD_MS);
  EXPECT_EQ(TakeRequests(), BUDGET);
  ASSERT_GE(m_online.size(), ONLINE_REQUESTS_PER_PASS);
  const std::string selected = CameraIdBytes(SELECTED_ID);
  for (size_t i = 0; i < m_online.size(); ++i)
    EXPECT_EQ(DestinationOf(m_online[i]) == selected, i < ONLINE_REQUESTS_PER_PASS) << i;
  EXPECT_EQ(Manager().GetDevice(SELECTED_ID, SINGLE)->stQueryDone.uPassCount, 1u);

  // Its discovery pass was replaced, not sent again: one pass per camera in all.
  for (int nTick = 0; nTick < 5; ++nTick) {
    m_loop.Advance(CQueryPacer::PACE_PERIOD_MS);
    TakeRequests();
  }
  size_t nSelected = 0;
  for (const std::string& request : m_online) nSelected += DestinationOf(request) == selected;
  EXPECT_EQ(nSelected, ONLINE_REQUESTS_PER_PASS);
  for (size_t i = 0; i < CAMERAS; ++i)
    EXPECT_EQ(Manager().GetDevice(FIRST_ID + uint32_t(i), SINGLE)->stQueryDone.uPassCount, 1u) << i;
}

TEST_F(DeviceManagerPacingTest, PlanStillOpenAfterItsPassesIsAskedAgainAtEachSearch) {
  constexpr uint32_t SEARCH_PERIOD_MS = 10000;
  Manager().SearchDevices(SEARCH_PERIOD_MS);
  ASSERT_TRUE(DiscoverOverNetwork(FIRST_ID, "Porch"));
  DeviceInfo* pDevice = Manager().GetDevice(FIRST_ID, SINGLE);
  ASSERT_NE(pDevice, nullptr);
  m_loop.Advance(9000);
  EXPECT_EQ(CameraRequests().size(), QUERY_PLAN_MAX_PASSES * ONLINE_REQUESTS_PER_PASS);

  // Every answer but the clock settings came in; the camera keeps answering discovery.
  AnswerAllBut(*pDevice, &QueryDoneFlags::bCmdGetNTP);
  std::vector<std::string> missing;
  for (const QueryStepStatus& step : QueryPlanStatus(*pDevice, nullptr))
    if (!step.bDone) missing.push_back(step.pszRequest);
  ASSERT_EQ(missing, std::vector<std::string>{"Cmd_GetNTP"});
  ASSERT_TRUE(DiscoverOverNetwork(FIRST_ID, "Porch"));
  CameraRequests();

  // The search at 10 s gives one more pass, with only the missing question.
  m_loop.Advance(2000);
  const std::vector<std::string> again = CameraRequests();
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(pDevice->stQueryDone.uPassCount, QUERY_PLAN_MAX_PASSES);
  m_loop.Advance(7000);
  EXPECT_TRUE(CameraRequests().empty()) << "one pass per search";

  // Asked again at the next search; once complete, never.
  ASSERT_TRUE(DiscoverOverNetwork(FIRST_ID, "Porch"));
  m_loop.Advance(3000);
  const std::vector<std::string> third = CameraRequests();
  ASSERT_EQ(third.size(), 1u);
  EXPECT_EQ(QuestionOf(third[0]), QuestionOf(again[0]));
  pDevice->stQueryDone.bCmdGetNTP = 1;
  ASSERT_TRUE(DiscoverOverNetwork(FIRST_ID, "Porch"));
  m_loop.Advance(SEARCH_PERIOD_MS + 2000);
  EXPECT_TRUE(CameraRequests().empty());
}
