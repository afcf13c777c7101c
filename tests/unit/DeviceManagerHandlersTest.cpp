// The answer handlers: what they store, which flags they set, when they notify, and the requests
// a capability report sends.
#include <functional>
#include <memory>

#include "DeviceManagerTestSupport.h"
#include "device/RtspEndpoint.h"

using namespace dmtest;

namespace {
constexpr uint32_t CAMERA_A = 0x0A;
constexpr uint32_t CAMERA_B = 0x0B;
constexpr uint32_t NET_CAMERA_ID = 0x44332211;
// The viewer sub-command word that marks a sensor query among the requests.
constexpr uint32_t SUB_SENSOR = 0x00000100;

// Reads a big-endian 32-bit value at nOffset; for example, bytes 00 00 01 00 give 0x100. Each byte
// is cast to uint8_t before shifting so bytes of 0x80 and above do not sign-extend, and the first
// byte is widened to uint32_t so the shift by 24 stays unsigned.
uint32_t Word(const std::string& d, size_t nOffset) {
  return uint32_t{uint8_t(d[nOffset])} << 24 | uint8_t(d[nOffset + 1]) << 16 | uint8_t(d[nOffset + 2]) << 8 |
         uint8_t(d[nOffset + 3]);
}

// Sub-command and first parameter of each viewer command (code 0x08) among the requests.
std::vector<std::pair<uint32_t, uint32_t>> ViewerCommands(const std::vector<std::string>& requests) {
  std::vector<std::pair<uint32_t, uint32_t>> commands;
  // Byte 1 holds the command code. Requests shorter than the header plus 12 bytes are skipped so
  // both words are read in range: the sub-command at header+4 and the first parameter at header+8.
  for (const std::string& d : requests)
    if (uint8_t(d[1]) == 0x08 && d.size() >= COMMAND_HEADER_SIZE + 12)
      commands.push_back({Word(d, COMMAND_HEADER_SIZE + 4), Word(d, COMMAND_HEADER_SIZE + 8)});
  return commands;
}
}  // namespace

class DeviceManagerHandlersTest : public DeviceManagerTest {
 protected:
  // Every test in this fixture starts with a running manager that knows cameras A and B; the raw
  // pointers point at the manager's records for them.
  void SetUp() override {
    DeviceManagerTest::SetUp();
    Start();
    m_pA = Discover(Camera(CAMERA_A, u"A", "CAM-A", Now()));
    m_pB = Discover(Camera(CAMERA_B, u"B", "CAM-B", Now()));
    ASSERT_NE(m_pA, nullptr);
    ASSERT_NE(m_pB, nullptr);
  }
  DeviceInfo* m_pA = nullptr;
  DeviceInfo* m_pB = nullptr;
};

TEST_F(DeviceManagerHandlersTest, AnswersOfAnUnselectedCameraAreStoredAndUnknownCamerasDropped) {
  // Selecting B makes every answer from A an answer from an unselected camera.
  Manager().SelectDevice(CAMERA_B, SINGLE, PT_REALTIME);
  NtpInfo ntp;
  std::strncpy(ntp.szNtpServer, "pool.example", sizeof ntp.szNtpServer);
  MailInfo mail;
  std::strncpy(mail.szServer, "smtp.example", sizeof mail.szServer);
  DoInfo doInfo;
  doInfo.bSmsArea2 = 1;
  const struct {
    const char* pszName;
    std::function<void(uint32_t dwDVIPID)> answer;
    std::function<bool(const DeviceInfo&)> stored;
  } cases[] = {
      {"NTP", [&](uint32_t id) { Answer<EVT_NTP>(id, ntp); },
       [](const DeviceInfo& d) {
         return d.stQueryDone.bCmdGetNTP && FieldText(d.stNtpInfo.szNtpServer) == "pool.example";
       }},
      {"e-mail", [&](uint32_t id) { Answer<EVT_MAIL>(id, mail); },
       [](const DeviceInfo& d) {
         return d.stQueryDone.bCmdGetMailInfo && FieldText(d.stMailInfo.szServer) == "smtp.example";
       }},
      {"DO", [&](uint32_t id) { Answer<EVT_DO>(id, doInfo); },
       [](const DeviceInfo& d) { return d.stQueryDone.bCmdGetDoInfo && d.stDoInfo.bSmsArea2 == 1; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszName);
    m_notes.seen.clear();
    // Each case first answers for an id no camera has, then for A. The answer is expected to be
    // stored with its flag on A only, never on B, and without any notification.
    c.answer(0x77);  // nobody's
    c.answer(CAMERA_A);
    EXPECT_TRUE(c.stored(*m_pA));
    EXPECT_FALSE(c.stored(*m_pB));
    EXPECT_TRUE(m_notes.seen.empty());
  }
}

// The live view plays a known stream port only: whatever the flag, a port answer that makes the
// selected camera's stream port (its recorder's for a channel) known starts the waiting view, one
// that changes it restarts the video, and another camera's port or an unchanged one does nothing.
TEST_F(DeviceManagerHandlersTest, PortAnswerStartsOrRestartsTheLiveViewWhenItsStreamPortIsNewOrChanges) {
  constexpr uint32_t RECORDER = 0x50, CHANNEL = 0x51;
  Discover(Recorder(RECORDER, {CHANNEL}, Now()));
  const std::vector<uint32_t> start = {DWORD_NOTIFYID_VIDEO_START};
  const std::vector<uint32_t> restart = {DWORD_NOTIFYID_VIDEO_STOP, DWORD_NOTIFYID_VIDEO_START};
  const struct {
    const char* pszName;
    uint32_t dwSelect;  // 0: nothing selected
    uint32_t enPlayType;
    uint32_t dwAnswering;
    uint32_t dwFlag;
    uint16_t usStreamPort;
    std::vector<uint32_t> expected;
  } steps[] = {
      {"another camera's port", CAMERA_B, PT_REALTIME, CAMERA_A, 0, 8554, {}},
      {"its port arrives with flag 1", CAMERA_B, PT_REALTIME, CAMERA_B, 1, 8554, start},
      {"the same port again, flag 0", CAMERA_B, PT_REALTIME, CAMERA_B, 0, 8554, {}},
      {"the port changes, flag 1", CAMERA_B, PT_REALTIME, CAMERA_B, 1, 9554, restart},
      {"port 0 is the RTSP default", CAMERA_B, PT_REALTIME, CAMERA_B, 1, 0, restart},
      {"a playback plays no RTSP", CAMERA_B, PT_SD_CARD_PLAYBACK, CAMERA_B, 0, 7554, {}},
      {"nothing selected", 0, PT_REALTIME, CAMERA_B, 0, 6554, {}},
      {"a channel's recorder answers", CHANNEL, PT_REALTIME, RECORDER, 1, 8554, start},
      {"the recorder's port again", CHANNEL, PT_REALTIME, RECORDER, 0, 8554, {}},
  };
  uint32_t dwSelected = 0, enSelectedType = 0;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.pszName);
    // The selection changes only when a step's camera or play type differs from the one before, so
    // consecutive steps share one selection and the port each stored. That is why the repeated
    // 8554 step sends nothing.
    if (step.dwSelect != dwSelected || step.enPlayType != enSelectedType) {
      Manager().CancelSelectDevice();
      if (step.dwSelect != 0)
        Manager().SelectDevice(step.dwSelect, step.dwSelect == CHANNEL ? CHILD : SINGLE, step.enPlayType);
      dwSelected = step.dwSelect;
      enSelectedType = step.enPlayType;
    }
    m_notes.seen.clear();
    CameraPortInfo port;
    port.dwFlag = step.dwFlag;
    port.usStreamPort = step.usStreamPort;
    Answer<EVT_PORT>(step.dwAnswering, port);
    EXPECT_EQ(m_notes.Ids(), step.expected);
    if (step.expected == restart) {
      // The stop notification of a restart carries the selected device as its data.
      EXPECT_EQ(m_notes.DataOf(DWORD_NOTIFYID_VIDEO_STOP)[0], Manager().GetSelectedDevice());
    }
    // Whatever was notified, the answering camera's port and its query flag are always stored.
    const DeviceInfo* pAnswering = Manager().GetDevice(step.dwAnswering, CAMERA_MASK_TOP_LEVEL);
    EXPECT_EQ(pAnswering->stCameraPort.usStreamPort, step.usStreamPort);
    EXPECT_EQ(pAnswering->stQueryDone.bCmdGetCameraPort, 1);
  }
  const DeviceInfo* pChannel = Manager().GetDevice(CHANNEL, CHILD);
  const DeviceInfo* pRecorder = Manager().GetDevice(RECORDER, PARENT);
  // The recorder's last port answer was 8554 and the channel never had one, so the channel is
  // reached at the recorder's address and port.
  EXPECT_EQ(KnownRtspEndpoint(Manager(), *pChannel), (RtspEndpoint{pRecorder->dwIP, 8554}));
  Manager().CancelSelectDevice();
}

// Where a camera's RTSP stream is: unknown until its port answer (its recorder's for a channel
// without one of its own); a stream port of 0 is the RTSP default.
TEST_F(DeviceManagerHandlersTest, RtspEndpointIsKnownFromThePortAnswerOfTheCameraOrItsRecorder) {
  constexpr uint32_t RECORDER = 0x50, CHANNEL = 0x51;
  CameraItem recorder = Recorder(RECORDER, {CHANNEL}, Now());
  recorder.dwIP = 0x7F000030;
  recorder.children[0].dwIP = 0x7F000031;  // a channel never reached at an address of its own
  DeviceInfo* pRecorder = Discover(recorder);
  DeviceInfo* pChannel = Manager().GetDevice(CHANNEL, CHILD);
  ASSERT_NE(pChannel, nullptr);
  // Before any port answer, neither a single camera nor a channel has a known endpoint.
  EXPECT_EQ(KnownRtspEndpoint(Manager(), *m_pA), std::nullopt);
  EXPECT_EQ(KnownRtspEndpoint(Manager(), *pChannel), std::nullopt);

  CameraPortInfo port;
  port.usStreamPort = 0;
  Answer<EVT_PORT>(CAMERA_A, port);
  // A stream port of 0 gives the RTSP default port at the camera's own address.
  EXPECT_EQ(KnownRtspEndpoint(Manager(), *m_pA), (RtspEndpoint{m_pA->dwIP, RTSP_DEFAULT_PORT}));
  port.usStreamPort = 8554;
  Answer<EVT_PORT>(RECORDER, port);
  // The channel takes its recorder's address 0x7F000030, not its own 0x7F000031.
  EXPECT_EQ(KnownRtspEndpoint(Manager(), *pChannel), (RtspEndpoint{0x7F000030, 8554}));

  // A channel with a port answer of its own is reached at its own address and port.
  pChannel->stCameraPort.usStreamPort = 9554;
  pChannel->stQueryDone.bCmdGetCameraPort = 1;
  EXPECT_EQ(KnownRtspEndpoint(Manager(), *pChannel), (RtspEndpoint{0x7F000031, 9554}));
  // Giving the channel its own port leaves the recorder's stored port unchanged.
  EXPECT_EQ(pRecorder->stCameraPort.usStreamPort, 8554);
}

TEST_F(DeviceManagerHandlersTest, PatrolAcknowledgementLeavesTheStoredSchedule) {
  PatrolSchedule ack;
  ack.byOperation = 1;
  // An acknowledgement (operation 1) before any schedule must not mark the schedule as received.
  Answer<EVT_PATROL_SCHEDULE>(CAMERA_A, ack);
  EXPECT_EQ(m_pA->stQueryDone.bCmdAutoScanSchedule, 0);

  PatrolSchedule schedule;
  schedule.bEnable = 1;
  schedule.byGroupCount = 10;
  schedule.groups[2].byPresetCount = 3;
  Answer<EVT_PATROL_SCHEDULE>(CAMERA_A, schedule);
  ASSERT_EQ(m_pA->stQueryDone.bCmdAutoScanSchedule, 1);

  // After a real schedule, an acknowledgement changes neither the stored schedule, its operation
  // field nor the flag.
  Answer<EVT_PATROL_SCHEDULE>(CAMERA_A, ack);
  EXPECT_EQ(m_pA->stPatrolSchedule.byOperation, 0);
  EXPECT_EQ(m_pA->stPatrolSchedule.bEnable, 1);
  EXPECT_EQ(m_pA->stPatrolSchedule.groups[2].byPresetCount, 3);
  EXPECT_EQ(m_pA->stQueryDone.bCmdAutoScanSchedule, 1);
}

TEST_F(DeviceManagerHandlersTest, WifiAnswerAfterRescanNotifiesTheSurveyWhicheverCameraAnswered) {
  Manager().SelectDevice(CAMERA_A, SINGLE, PT_REALTIME);
  // The test owns the Wi-Fi records; devices keep only their addresses, which is what the checks
  // compare.
  auto pWifiA = std::make_unique<WifiInfo>();
  auto pWifiB = std::make_unique<WifiInfo>();
  std::strncpy(pWifiA->szSerial, "CAM-A", sizeof pWifiA->szSerial);
  std::strncpy(pWifiB->szSerial, "CAM-B", sizeof pWifiB->szSerial);

  m_notes.seen.clear();
  // Without a pending re-scan, a Wi-Fi answer gives the network-info notification and is stored on
  // A.
  OfflineAnswer<OFF_EVT_WIFI>(*pWifiA);
  EXPECT_EQ(m_notes.Ids(), (std::vector<uint32_t>{DWORD_NOTIFYID_CAMERA_NETWORK_INFO}));
  EXPECT_EQ(m_pA->pWifiInfo, pWifiA.get());
  EXPECT_EQ(m_pA->stQueryDone.bCmdGetWireless, 1);

  // The re-scan flag is set on the selected camera, A.
  Manager().ReScanWifi();
  EXPECT_EQ(m_pA->bReScanWifi, 1);
  m_notes.seen.clear();
  // B's answer still ends A's re-scan: one survey notification with null data, A's flag cleared,
  // and the record stored on B.
  OfflineAnswer<OFF_EVT_WIFI>(*pWifiB);
  EXPECT_EQ(m_notes.Ids(), (std::vector<uint32_t>{DWORD_NOTIFYID_CAMERA_WIFI_SURVEY}));
  EXPECT_EQ(m_notes.seen[0].pData, nullptr);
  EXPECT_EQ(m_pA->bReScanWifi, 0);
  EXPECT_EQ(m_pB->pWifiInfo, pWifiB.get());

  m_notes.seen.clear();
  OfflineAnswer<OFF_EVT_WIFI>(*pWifiB);
  EXPECT_TRUE(m_notes.seen.empty()) << "one survey notification per re-scan";
}

TEST_F(DeviceManagerHandlersTest, SensorReportsNotifyByTheSelectedCamerasCategory) {
  Manager().SelectDevice(CAMERA_B, SINGLE, PT_REALTIME);
  // B is selected and has category 2, which decides that only the 9P031 report is notified, even
  // though both reports come from A.
  m_pB->stCapabilityInfo.dwCameraUIType = 2;
  m_notes.seen.clear();
  Sensor9900Report report9900;
  report9900.b140AB = 7;
  Answer<EVT_SENSOR_9900>(CAMERA_A, report9900);
  Sensor9P031Report report9P031;
  report9P031.b140GMode = 5;
  Answer<EVT_SENSOR_9P031>(CAMERA_A, report9P031);
  EXPECT_EQ(m_notes.Ids(), (std::vector<uint32_t>{DWORD_NOTIFYID_CAMERA_SENSOR_9P031}));
  EXPECT_EQ(m_pA->b140AB, 7);
  EXPECT_EQ(m_pA->b140GMode, 5);
  EXPECT_EQ(m_pA->stQueryDone.bCmdGetSensor141A, 1);
  EXPECT_EQ(m_pA->stQueryDone.bCmdGetSensor140G, 1);
}

TEST_F(DeviceManagerHandlersTest, StartVideoErrorAndRecordAnswers) {
  StartVideoAnswer answer;
  answer.dwDVIPID = CAMERA_A;
  answer.dwStatus = 3;
  m_notes.seen.clear();
  // The start-video answer's status is stored on A, and the error notification carries A as its
  // data.
  m_engCmd.NotifyEvent<EVT_START_VIDEO>(0, answer);
  EXPECT_EQ(m_pA->dwCameraVideoStatus, 3u);
  EXPECT_EQ(m_notes.DataOf(DWORD_NOTIFYID_CAMERA_VIDEO_STATUS_ERROR), (std::vector<void*>{m_pA}));

  const RecTimeRange ranges[] = {{CAMERA_A, 1000, 2000}, {CAMERA_B, 3000, 4000}};
  const RecTimeRangeList list{2, ranges};
  // The version argument 7 is stored on the camera, and only the first entry's range is applied.
  m_msCmd.NotifyEvent<MS_EVT_REC_TIME_RANGE>(7, list);
  EXPECT_EQ(m_pA->usMsVersion, 7);
  EXPECT_TRUE(m_pA->stDownloadRecord.IsGetRecordTime());
  EXPECT_EQ(m_pA->stDownloadRecord.GetRecordEndTime(), 2000u);
  EXPECT_FALSE(m_pB->stDownloadRecord.IsGetRecordTime()) << "only the first entry counts";
}

TEST_F(DeviceManagerTest, RecordFinishMovesTheDownloadOn) {
  Start(true);
  Discover(Camera(CAMERA_A, u"A", "CAM-A", Now()));
  // With no download running, the finish moves nothing on.
  m_msCmd.Notify(MS_EVT_RECORD_FINISH, 0, CAMERA_A);
  EXPECT_TRUE(m_downloads.next.empty()) << "not downloading";
  m_downloads.downloading = {CAMERA_A};
  // Once A is downloading, its finish puts A into the next-download list.
  m_msCmd.Notify(MS_EVT_RECORD_FINISH, 0, CAMERA_A);
  EXPECT_EQ(m_downloads.next, (std::vector<uint32_t>{CAMERA_A}));
}

TEST_F(DeviceManagerTest, CapabilitySendsTheSensorQueryOfItsCategoryOnly) {
  Start();
  ASSERT_TRUE(DiscoverOverNetwork(NET_CAMERA_ID, "Porch"));
  DeviceInfo* pDevice = Manager().GetDevice(NET_CAMERA_ID, SINGLE);
  ASSERT_NE(pDevice, nullptr);
  const struct {
    uint32_t dwCategory;
    std::vector<uint32_t> sensorQueries;  // first parameter of each sensor command
    uint8_t bNotListed;
  } cases[] = {
      {1, {0x0801}, 0}, {2, {0x0D01}, 0}, {3, {0x0D01}, 0}, {0, {}, 1},  // not in the camera-type table
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dwCategory);
    // Drains the requests sent so far, so only those caused by this capability answer are
    // examined.
    CameraRequests();
    CapabilityInfo cap;
    cap.dwCameraType = 77;
    cap.dwCameraUIType = c.dwCategory;
    Answer<EVT_CAPABILITY>(NET_CAMERA_ID, cap);
    std::vector<uint32_t> sensorQueries;
    bool bLoadConfig = false;
    for (const auto& [dwSub, dwP1] : ViewerCommands(CameraRequests())) {
      if (dwSub == SUB_SENSOR) sensorQueries.push_back(dwP1);
      // Every case also expects a viewer command with sub-command 0x00400000 among the requests.
      bLoadConfig |= dwSub == 0x00400000;
    }
    EXPECT_EQ(sensorQueries, c.sensorQueries);
    EXPECT_TRUE(bLoadConfig);
    // The capability answer always sets the sensor-capability flag and stores the camera type,
    // whatever the category.
    EXPECT_EQ(pDevice->stQueryDone.bCategoryNotListed, c.bNotListed);
    EXPECT_EQ(pDevice->stQueryDone.bCmdGetSensorCap, 1);
    EXPECT_EQ(pDevice->stCapabilityInfo.dwCameraType, 77u);
  }
}
