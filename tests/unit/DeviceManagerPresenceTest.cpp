// Presence of cameras and the query plan: discovery records in, notifications 121, 122, 123 out,
// the requests a camera receives over the network, recorders and their channels, sorted lists.
#include "DeviceManagerTestSupport.h"

using namespace dmtest;

namespace {
constexpr uint32_t CAMERA_ID = 0x44332211;
// Online requests of one pass for a new single camera without frame range, Wi-Fi or 3G: steps 2-5,
// 7, 9, 10, 14 and 19-28 (steps 6 and 15 go through the offline engine).
constexpr size_t ONLINE_REQUESTS_PER_PASS = 18;

uint8_t Code(const std::string& request) { return static_cast<uint8_t>(request[1]); }
}  // namespace

TEST_F(DeviceManagerTest, SilentCameraGoesAbsentOnlyAfterTwoSearchPeriodsAndOneMillisecond) {
  Start(true);
  Manager().SearchDevices(10000);
  m_downloads.downloading = {0x0B};
  // The check runs on every whole second from here; the answers come 999 ms before the next one.
  m_loop.Advance(999);
  DeviceInfo* pIdle = Discover(Camera(0x0A, u"Idle", "IDLE-01", Now()));
  DeviceInfo* pBusy = Discover(Camera(0x0B, u"Busy", "BUSY-01", Now()));
  ASSERT_NE(pIdle, nullptr);
  ASSERT_NE(pBusy, nullptr);
  EXPECT_EQ(m_notes.DataOf(DWORD_NOTIFYID_CAMERA_EXIST_ONLINE), (std::vector<void*>{pIdle, pBusy}));
  Answer<EVT_VERSION>(0x0A, VersionReport{});  // a real camera: its record stays when it is absent

  const struct {
    uint32_t dwAfterAnswer_ms;
    std::vector<void*> absent;
  } steps[] = {
      {20001, {}},
      {21001, {pIdle}},
      {100001, {pIdle}},  // downloading: ten search periods
      {101001, {pIdle, pBusy}},
  };
  uint32_t dwElapsed = 0;
  for (const auto& step : steps) {
    m_loop.Advance(step.dwAfterAnswer_ms - dwElapsed);
    dwElapsed = step.dwAfterAnswer_ms;
    SCOPED_TRACE(dwElapsed);
    EXPECT_EQ(m_notes.DataOf(DWORD_NOTIFYID_CAMERA_EXIST_OFFLINE), step.absent);
  }
  EXPECT_EQ(pIdle->bIsExist, 0);
  EXPECT_EQ(pIdle->stQueryDone.uPassCount, 0u);
  EXPECT_FALSE(Manager().HasValidDevice());

  // Back again: the same record is reported present.
  Discover(Camera(0x0A, u"Idle", "IDLE-01", Now()));
  EXPECT_EQ(m_notes.DataOf(DWORD_NOTIFYID_CAMERA_EXIST_ONLINE).back(), pIdle);
  EXPECT_TRUE(Manager().HasValidDevice());
}

TEST_F(DeviceManagerTest, SilentCameraGoesAbsentAlsoAcrossTheTickCounterWrap) {
  // The camera answers 9 s before the 32-bit millisecond counter wraps.
  const uint64_t wrap_ms = uint64_t(1) << 32;
  m_loop.Advance(wrap_ms - 10000 - m_loop.NowMs());
  Start();
  Manager().SearchDevices(10000);
  m_loop.Advance(999);
  DeviceInfo* pCamera = Discover(Camera(0x0A, u"Idle", "IDLE-01", Now()));
  ASSERT_NE(pCamera, nullptr);
  m_loop.Advance(20001);
  EXPECT_EQ(m_notes.Count(DWORD_NOTIFYID_CAMERA_EXIST_OFFLINE), 0u);
  m_loop.Advance(1000);
  EXPECT_EQ(m_notes.DataOf(DWORD_NOTIFYID_CAMERA_EXIST_OFFLINE), std::vector<void*>{pCamera});
}

TEST_F(DeviceManagerTest, QueryPlanAsksFourPassesPerPresenceAndAgainOnSelection) {
  Start();
  ASSERT_TRUE(DiscoverOverNetwork(CAMERA_ID, "Porch"));
  EXPECT_EQ(m_notes.Count(DWORD_NOTIFYID_CAMERA_EXIST_ONLINE), 1u);
  std::vector<std::string> first = CameraRequests();
  EXPECT_EQ(first.size(), ONLINE_REQUESTS_PER_PASS);

  // A second answer of the present camera is news for the lists only.
  ASSERT_TRUE(DiscoverOverNetwork(CAMERA_ID, "Porch"));
  EXPECT_EQ(m_notes.Ids().back(), DWORD_NOTIFYID_CAMERA_LIST_INFO);
  EXPECT_TRUE(CameraRequests().empty());

  const size_t expectedPerSecond[] = {
      ONLINE_REQUESTS_PER_PASS, ONLINE_REQUESTS_PER_PASS, ONLINE_REQUESTS_PER_PASS, 0, 0, 0};
  for (size_t nExpected : expectedPerSecond) {
    m_loop.Advance(1000);
    std::vector<std::string> requests = CameraRequests();
    EXPECT_EQ(requests.size(), nExpected);
    if (nExpected == ONLINE_REQUESTS_PER_PASS) {
      for (size_t i = 0; i < requests.size(); ++i) EXPECT_EQ(Code(requests[i]), Code(first[i])) << i;
    }
  }

  // Silent until absent, then back: four passes again.
  m_loop.Advance(20000);
  ASSERT_EQ(m_notes.Count(DWORD_NOTIFYID_CAMERA_EXIST_OFFLINE), 1u);
  EXPECT_TRUE(CameraRequests().empty());
  ASSERT_TRUE(DiscoverOverNetwork(CAMERA_ID, "Porch"));
  EXPECT_EQ(m_notes.Count(DWORD_NOTIFYID_CAMERA_EXIST_ONLINE), 2u);
  EXPECT_EQ(CameraRequests().size(), ONLINE_REQUESTS_PER_PASS);
  m_loop.Advance(5000);
  EXPECT_EQ(CameraRequests().size(), 3 * ONLINE_REQUESTS_PER_PASS);

  // Selecting the camera starts the count over at once.
  Manager().SelectDevice(CAMERA_ID, SINGLE, PT_REALTIME);
  EXPECT_EQ(CameraRequests().size(), ONLINE_REQUESTS_PER_PASS);

  // Leaving with a live selection switches the camera's sound channels off.
  m_manager.reset();
  std::vector<std::string> last = CameraRequests();
  ASSERT_EQ(last.size(), 1u);
  const std::string expected = {0x50, 0x02, 0, 0, 0, 0x02, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0x67, 0, 0, 0, 3};
  EXPECT_EQ(last[0].substr(COMMAND_HEADER_SIZE, expected.size()), expected)
      << "sub-command 0x00020000, off, key 0x167, listen and talk";
}

TEST_F(DeviceManagerTest, RecorderChannelsAreKeptInOrderAndAskedWithTheRecorder) {
  Start();
  DeviceInfo* pRecorder = Discover(Recorder(0x50, {0x51, 0x52}, Now()));
  ASSERT_NE(pRecorder, nullptr);
  EXPECT_EQ(pRecorder->enCameraType, PARENT);
  ASSERT_EQ(pRecorder->vecChild.size(), 2u);
  DeviceInfo* pFirst = pRecorder->vecChild[0].get();
  EXPECT_EQ(pFirst->dwDVIPID, 0x51u);
  EXPECT_EQ(pFirst->enCameraType, CHILD);
  EXPECT_EQ(Manager().GetDevice(0x52, CHILD), pRecorder->vecChild[1].get());
  EXPECT_EQ(Manager().GetDevice(0x52, CAMERA_MASK_TOP_LEVEL), nullptr);
  EXPECT_EQ(Manager().GetParentDevice(0x52), pRecorder);
  EXPECT_EQ(Manager().GetDevice(0x50, CAMERA_MASK_VIDEO), nullptr);
  // One pass at discovery, one more on the next check, for the recorder and each channel.
  m_loop.Advance(1000);
  for (const DeviceInfo* pDevice : {pRecorder, pFirst, pRecorder->vecChild[1].get()})
    EXPECT_EQ(pDevice->stQueryDone.uPassCount, 2u) << pDevice->dwDVIPID;

  // A grown channel list adds at the end; existing channels keep their records.
  pFirst->stQueryDone.bCmdGetRtsp = 1;
  Discover(Recorder(0x50, {0x51, 0x52, 0x53}, Now()));
  ASSERT_EQ(pRecorder->vecChild.size(), 3u);
  EXPECT_EQ(pRecorder->vecChild[0].get(), pFirst);
  EXPECT_EQ(pFirst->stQueryDone.bCmdGetRtsp, 1);
  EXPECT_EQ(pRecorder->vecChild[2]->dwDVIPID, 0x53u);
  EXPECT_EQ(Manager().GetAllDevices().size(), 1u);
}

TEST_F(DeviceManagerTest, SortedListsHoldPresentCamerasWithEqualNamesInMapOrder) {
  Start();
  DeviceInfo* pBeta = Discover(Camera(0x05, u"Beta", "S-05", Now()));
  DeviceInfo* pAlphaLate = Discover(Camera(0x30, u"Alpha", "S-30", Now()));
  DeviceInfo* pAlphaEarly = Discover(Camera(0x10, u"Alpha", "S-10", Now()));
  DeviceInfo* pGone = Discover(Camera(0x01, u"Aardvark", "S-01", Now()));
  pGone->bIsExist = 0;

  IDeviceManager::NameSortedDevices byName;
  Manager().GetAllSortedDevices(byName);
  std::vector<std::pair<std::string, DeviceInfo*>> names(byName.begin(), byName.end());
  const std::vector<std::pair<std::string, DeviceInfo*>> expected = {
      {"Alpha", pAlphaEarly}, {"Alpha", pAlphaLate}, {"Beta", pBeta}};
  EXPECT_EQ(names, expected);

  // By the address of the network settings, a recorded answer of the offline engine.
  NetParam net{};
  std::strncpy(net.szSerial, "S-05", sizeof net.szSerial);
  net.dwSecondObtained = Ip(10, 0, 0, 1);
  OfflineAnswer<OFF_EVT_NET_PARAM>(net);
  IDeviceManager::IPSortedDevices byAddress;
  Manager().GetAllIPSortedDevices(byAddress);
  ASSERT_EQ(byAddress.size(), 3u);
  EXPECT_EQ(byAddress.rbegin()->second, pBeta);
  EXPECT_EQ(pBeta->stQueryDone.bCmdGetNetParam, 1);
}

TEST_F(DeviceManagerTest, SerialLookupComparesTheWholeSerialNumber) {
  Start();
  DeviceInfo* pShort = Discover(Camera(0x01, u"A", "VLM-0042", Now()));
  DeviceInfo* pLong = Discover(Camera(0x02, u"B", "VLM-0042-CAM", Now()));
  EXPECT_EQ(Manager().GetDevice("VLM-0042", CAMERA_MASK_TOP_LEVEL), pShort);
  EXPECT_EQ(Manager().GetDevice("VLM-0042-CAM", CAMERA_MASK_TOP_LEVEL), pLong);
  EXPECT_EQ(Manager().GetDevice("VLM-004", CAMERA_MASK_TOP_LEVEL), nullptr);
  EXPECT_EQ(Manager().GetDevice("VLM-0042", CHILD), nullptr);
}

// Records of cameras heard of only through discovery answers are dropped when they go absent, so
// answers under ever new ids cannot grow the map; cameras that answered a request stay, absent.
// The online engine's camera list drops the same records and keeps the others where they are.
TEST_F(DeviceManagerTest, AbsentCamerasThatNeverAnsweredARequestAreForgotten) {
  Start(true);
  Manager().SearchDevices(10000);
  constexpr uint32_t SPOOFED = 2000;
  for (uint32_t i = 0; i < SPOOFED; ++i)
    DiscoverThroughEngine(0x100000 + i, DiscoveryBody("Spoof", "SPOOF", 0x02));
  DeviceInfo* pReal = DiscoverThroughEngine(0x0A, DiscoveryBody("Real", "REAL-01", 0x02));
  DeviceInfo* pRecorder = DiscoverThroughEngine(0x50, RecorderDiscoveryBody("Recorder", "REC-0001", {0x51}));
  DeviceInfo* pDownloading = DiscoverThroughEngine(0x0C, DiscoveryBody("Busy", "BUSY-01", 0x02));
  m_downloads.downloading = {0x0C};
  Answer<EVT_VERSION>(0x0A, VersionReport{});
  m_engCmd.Notify(EVT_TIME_FORMAT, 0x01, 0x51);  // the recorder's channel answers (word, id)
  ASSERT_EQ(Manager().GetAllDevices().size(), SPOOFED + 3);
  ASSERT_EQ(m_engCmd.Cameras().Items().size(), SPOOFED + 3);
  const CameraItem* pRealItem = m_engCmd.FindItemById(0x0A, false);
  const CameraItem* pRecorderItem = m_engCmd.FindItemById(0x50, true);
  const CameraItem* pChannelItem = m_engCmd.FindItemById(0x51, false);
  ASSERT_NE(pRecorderItem, nullptr);
  ASSERT_EQ(pRecorder->vecChild.size(), 1u);

  m_loop.Advance(22000);
  EXPECT_EQ(m_notes.Count(DWORD_NOTIFYID_CAMERA_EXIST_OFFLINE), SPOOFED + 2)
      << "every absent record is reported";
  EXPECT_EQ(Manager().GetAllDevices().size(), 3u);
  EXPECT_EQ(Manager().GetDevice(0x0A, CAMERA_MASK_TOP_LEVEL), pReal);
  EXPECT_EQ(pReal->bIsExist, 0) << "a real camera that went quiet is listed as absent";
  EXPECT_EQ(Manager().GetDevice(0x50, PARENT), pRecorder);
  EXPECT_EQ(Manager().GetDevice(0x0C, SINGLE), pDownloading);
  EXPECT_EQ(Manager().GetDevice(0x100000, CAMERA_MASK_TOP_LEVEL), nullptr);
  // The engine's list shrinks back to the cameras the manager kept, each record where it was.
  EXPECT_EQ(m_engCmd.Cameras().Items().size(), 3u);
  EXPECT_EQ(m_engCmd.FindItemById(0x100000, false), nullptr);
  EXPECT_EQ(m_engCmd.FindItemBySerial("SPOOF", false), nullptr);
  EXPECT_EQ(m_engCmd.FindItemById(0x0A, false), pRealItem);
  EXPECT_EQ(m_engCmd.FindItemById(0x50, true), pRecorderItem);
  EXPECT_EQ(m_engCmd.FindItemById(0x51, false), pChannelItem);
  EXPECT_EQ(pChannelItem->pParent, pRecorderItem);
  EXPECT_NE(m_engCmd.FindItemById(0x0C, false), nullptr);

  // A forgotten camera that answers again is new; a real one is the same record, present again.
  const size_t nOnline = m_notes.Count(DWORD_NOTIFYID_CAMERA_EXIST_ONLINE);
  EXPECT_NE(DiscoverThroughEngine(0x100000, DiscoveryBody("Spoof", "SPOOF", 0x02)), nullptr);
  EXPECT_EQ(DiscoverThroughEngine(0x0A, DiscoveryBody("Real", "REAL-01", 0x02)), pReal);
  EXPECT_EQ(m_notes.Count(DWORD_NOTIFYID_CAMERA_EXIST_ONLINE), nOnline + 2);
  EXPECT_EQ(m_engCmd.FindItemById(0x0A, false), pRealItem);
  EXPECT_EQ(&m_engCmd.Cameras().Items().back(), m_engCmd.FindItemById(0x100000, false));

  // The selected camera is never forgotten under its window's feet, nor a held one under a command's.
  Manager().SelectDevice(0x100000, SINGLE, PT_REALTIME);
  DeviceInfo* pHeld = DiscoverThroughEngine(0x100001, DiscoveryBody("Spoof", "SPOOF", 0x02));
  std::optional<CDeviceHold> hold(std::in_place, Manager(), 0x100001);
  Manager().HoldDevice(0x100001);  // a second hold on the same camera
  m_loop.Advance(22000);
  EXPECT_NE(Manager().GetDevice(0x100000, SINGLE), nullptr);
  EXPECT_NE(m_engCmd.FindItemById(0x100000, false), nullptr);
  EXPECT_EQ(Manager().GetDevice(0x100001, SINGLE), pHeld);
  // Once every hold has ended, it is forgotten as any other when it next goes silent.
  hold.reset();
  EXPECT_EQ(DiscoverThroughEngine(0x100001, DiscoveryBody("Spoof", "SPOOF", 0x02)), pHeld);
  m_loop.Advance(22000);
  EXPECT_EQ(Manager().GetDevice(0x100001, SINGLE), pHeld) << "one hold is left";
  Manager().ReleaseDevice(0x100001);
  EXPECT_EQ(DiscoverThroughEngine(0x100001, DiscoveryBody("Spoof", "SPOOF", 0x02)), pHeld);
  m_loop.Advance(22000);
  EXPECT_EQ(Manager().GetDevice(0x100001, SINGLE), nullptr);
}
