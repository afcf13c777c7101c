// Selecting and cancelling: the rules a selection must follow, the notifications, the playback
// set-up sent through the record-query engine and what a cancelled live view clears.
#include "DeviceManagerTestSupport.h"
#include "log/Exceptions.h"

using namespace dmtest;

namespace {
constexpr uint32_t SINGLE_ID = 0x01;
constexpr uint32_t RECORDER_ID = 0x50;
// The recorder's only channel, as built in the fixture.
constexpr uint32_t CHANNEL_ID = 0x51;

// Code and first body word of each record-query packet sent so far (envelopes 0x59).
std::vector<std::pair<uint8_t, uint32_t>> RecordQueries(const CEnvelopeRecorder& envelopes) {
  std::vector<std::pair<uint8_t, uint32_t>> queries;
  for (const SentEnvelope& e : envelopes.sent) {
    // Keeps only code 0x59 packets long enough to hold the 4-byte prefix, the 16-byte field and a
    // 4-byte word: 24 bytes at least.
    if (e.byCode != 0x59 || e.body.size() < 4 + 16 + 4) continue;
    const uint8_t* p = e.body.data() + 4 + 16;
    // The record-query code is body byte 5; the word is read big-endian, so bytes 00 00 00 01 give
    // 1.
    queries.push_back({e.body[4 + 1], uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]});
  }
  return queries;
}
}  // namespace

// Every test starts with the manager running, one single camera and one recorder with one channel
// present, and no notifications left over from discovery.
class DeviceManagerSelectionTest : public DeviceManagerTest {
 protected:
  void SetUp() override {
    DeviceManagerTest::SetUp();
    Start();
    m_pSingle = Discover(Camera(SINGLE_ID, u"Porch", "SINGLE-01", Now()));
    m_pRecorder = Discover(Recorder(RECORDER_ID, {CHANNEL_ID}, Now()));
    ASSERT_NE(m_pSingle, nullptr);
    ASSERT_NE(m_pRecorder, nullptr);
    // Discovery raised its own notifications; clearing them lets each test compare only what its
    // own calls raise.
    m_notes.seen.clear();
  }
  DeviceInfo* m_pSingle = nullptr;
  DeviceInfo* m_pRecorder = nullptr;
};

TEST_F(DeviceManagerSelectionTest, InvalidSelectionsAreProgramErrorsAndSelectNothing) {
  const struct {
    const char* pszName;
    uint32_t dwDVIPID;
    uint32_t dwMask;
    uint32_t enPlayType;
  } cases[] = {
      {"mask wider than the kind", SINGLE_ID, CAMERA_MASK_VIDEO, PT_REALTIME},
      {"mask of top-level cameras", SINGLE_ID, CAMERA_MASK_TOP_LEVEL, PT_REALTIME},
      {"recorder by the video mask", RECORDER_ID, CAMERA_MASK_VIDEO, PT_REALTIME},
      {"unknown camera", 0x77, SINGLE, PT_REALTIME},
      {"play type 0", SINGLE_ID, SINGLE, PT_NONE},
      {"play type 4", SINGLE_ID, SINGLE, 4},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszName);
    // Each rejected call must throw and leave the selection and play type at their empty values.
    EXPECT_THROW(Manager().SelectDevice(c.dwDVIPID, c.dwMask, c.enPlayType), CMyExceptionExit);
    EXPECT_EQ(Manager().GetSelectedDevice(), nullptr);
    EXPECT_EQ(Manager().GetSelectedPlayType(), 0u);
  }
  // No rejected selection raises any notification.
  EXPECT_TRUE(m_notes.seen.empty());

  // Selecting the channel with the CHILD mask succeeds; a second selection while one is live
  // throws and leaves the first in place.
  Manager().SelectDevice(CHANNEL_ID, CHILD, PT_REALTIME);
  EXPECT_THROW(Manager().SelectDevice(SINGLE_ID, SINGLE, PT_REALTIME), CMyExceptionExit)
      << "selected already";
  EXPECT_EQ(Manager().GetSelectedDevice(), m_pRecorder->vecChild[0].get());
}

TEST_F(DeviceManagerSelectionTest, LiveViewSelectAndCancel) {
  // Sets a kept answer, a cleared answer and a stale pass count, so the test can tell what
  // selection and cancelling reset.
  m_pSingle->stQueryDone.bCmdGetSensorCap = 1;
  m_pSingle->stQueryDone.bCmdGetNTP = 1;
  m_pSingle->stQueryDone.uPassCount = 4;

  Manager().SelectDevice(SINGLE_ID, SINGLE, PT_REALTIME);
  EXPECT_EQ(Manager().GetSelectedDevice(), m_pSingle);
  EXPECT_EQ(Manager().GetSelectedPlayType(), 1u);
  EXPECT_EQ(m_pSingle->stQueryDone.uPassCount, 1u) << "the plan ran anew at once";
  EXPECT_EQ(m_notes.Ids(),
            (std::vector<uint32_t>{DWORD_NOTIFYID_VIDEO_START, DWORD_NOTIFYID_CAMERA_SELECT_REALTIME}));
  // VIDEO_START carries the play type as its pointer value: 1 for a live view.
  EXPECT_EQ(m_notes.DataOf(DWORD_NOTIFYID_VIDEO_START)[0], reinterpret_cast<void*>(1));
  // A live view sends no record-query packets; only playback does.
  EXPECT_TRUE(RecordQueries(m_envelopes).empty());

  // The selected live camera answering discovery again is news for the information pane too.
  Discover(Camera(SINGLE_ID, u"Porch", "SINGLE-01", Now()));
  EXPECT_EQ(m_notes.DataOf(DWORD_NOTIFYID_CAMERA_INFO_COMMON), (std::vector<void*>{m_pSingle}));

  m_notes.seen.clear();
  Manager().CancelSelectDevice();
  EXPECT_EQ(m_notes.Ids(),
            (std::vector<uint32_t>{DWORD_NOTIFYID_CAMERA_CANCEL_SELECT_REALTIME, DWORD_NOTIFYID_VIDEO_STOP}));
  // Cancelling raises the cancel notification first, then VIDEO_STOP carrying the camera that was
  // shown.
  EXPECT_EQ(m_notes.DataOf(DWORD_NOTIFYID_VIDEO_STOP)[0], m_pSingle);
  EXPECT_EQ(Manager().GetSelectedDevice(), nullptr);
  EXPECT_EQ(Manager().GetSelectedPlayType(), 0u);
  EXPECT_EQ(m_pSingle->stQueryDone.bCmdGetSensorCap, 1) << "the capability stays";
  EXPECT_EQ(m_pSingle->stQueryDone.bCmdGetNTP, 0);
  EXPECT_EQ(m_pSingle->stQueryDone.uPassCount, 0u);

  m_notes.seen.clear();
  // A second cancel finds no selection and raises nothing.
  Manager().CancelSelectDevice();
  EXPECT_TRUE(m_notes.seen.empty()) << "nothing to cancel";
}

TEST_F(DeviceManagerSelectionTest, PlaybackSelectionSendsTheSetupWithTheFlagOfItsPlayType) {
  const struct {
    uint32_t enPlayType;
    uint32_t dwFlag;
  } cases[] = {{PT_SD_CARD_PLAYBACK, 0}, {PT_SECOND_PLAYBACK, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.enPlayType);
    m_envelopes.sent.clear();
    m_notes.seen.clear();
    // Marked before each selection to show that cancelling playback leaves the answers as they
    // are.
    m_pSingle->stQueryDone.bCmdGetNTP = 1;
    Manager().SelectDevice(SINGLE_ID, SINGLE, c.enPlayType);
    EXPECT_EQ(m_notes.Ids(),
              (std::vector<uint32_t>{DWORD_NOTIFYID_VIDEO_START, DWORD_NOTIFYID_CAMERA_SELECT_PLAYBACK}));
    EXPECT_EQ(m_notes.DataOf(DWORD_NOTIFYID_VIDEO_START)[0],
              reinterpret_cast<void*>(uintptr_t{c.enPlayType}));
    // One request in flight per camera: B follows once A is acknowledged.
    EXPECT_EQ(m_msCmd.PendingCount(SINGLE_ID), 2u);
    // The acknowledgement's last byte echoes body byte 3 of the last packet sent; acknowledging
    // set-up A releases set-up B.
    const uint8_t ack[] = {0, 0, 0, static_cast<uint8_t>(m_envelopes.sent.back().body[3])};
    m_msCmd.OnTransferAck(ack, sizeof ack, SINGLE_ID);
    // Both set-up packets, 0x6A then 0x6C, carry the flag of the play type.
    EXPECT_EQ(RecordQueries(m_envelopes),
              (std::vector<std::pair<uint8_t, uint32_t>>{{0x6A, c.dwFlag}, {0x6C, c.dwFlag}}));

    m_notes.seen.clear();
    Manager().CancelSelectDevice();
    EXPECT_EQ(m_notes.Ids(), (std::vector<uint32_t>{DWORD_NOTIFYID_CAMERA_CANCEL_SELECT_PLAYBACK,
                                                    DWORD_NOTIFYID_VIDEO_STOP}));
    EXPECT_EQ(m_pSingle->stQueryDone.bCmdGetNTP, 1) << "only a live view clears the answers";
    // Acknowledges set-up B so that this request is no longer in flight when the next case expects
    // two pending.
    const uint8_t ackB[] = {0, 0, 0, static_cast<uint8_t>(m_envelopes.sent.back().body[3])};
    m_msCmd.OnTransferAck(ackB, sizeof ackB, SINGLE_ID);
  }
}

TEST_F(DeviceManagerSelectionTest, RecordInfoOfEveryCameraWithAnSDCard) {
  // All three records have an SD card, yet only the single camera and the channel are queried.
  m_pSingle->bHasSD = 1;
  m_pRecorder->bHasSD = 1;
  m_pRecorder->vecChild[0]->bHasSD = 1;
  Manager().GetAllRecordInfo();
  // Set-up A starts each camera's queue; the recorder itself is not asked, its channel is.
  std::vector<uint32_t> cameras;
  // With one request in flight per camera, only each camera's first set-up packet has been sent so
  // far.
  for (const SentEnvelope& e : m_envelopes.sent) cameras.push_back(e.dwDVIPID);
  EXPECT_EQ(cameras, (std::vector<uint32_t>{SINGLE_ID, CHANNEL_ID}));
  EXPECT_EQ(m_msCmd.PendingCount(SINGLE_ID), 3u) << "set-up A, set-up B, record time";
  EXPECT_EQ(m_msCmd.PendingCount(CHANNEL_ID), 3u);
  // The recorder itself cannot be asked for its record information.
  EXPECT_THROW(Manager().GetRecordInfo(m_pRecorder), CMyExceptionExit);
}

TEST_F(DeviceManagerTest, HeartbeatsRepeatTheStartOfPlaybackAndDownloadMedia) {
  constexpr uint32_t NET_CAMERA_ID = 0x44332211;
  Start(true);
  // Marked as downloading before discovery, so a download heartbeat also runs for this camera.
  m_downloads.downloading = {NET_CAMERA_ID};
  // Flags 0x03 set bit 0, the SD card, and bit 1, the answer to a unicast request.
  ASSERT_TRUE(DiscoverOverNetwork(NET_CAMERA_ID, "Vault", 0x03));  // with an SD card
  // Stream kind (last body byte) and media port of every start-media request since the last call.
  const auto startRequests = [&] {
    std::vector<std::pair<uint8_t, std::string>> starts;
    for (const std::string& d : CameraRequests())
      if (uint8_t(d[1]) == 0x41 && d.size() >= COMMAND_HEADER_SIZE + 24)
        starts.push_back({uint8_t(d[COMMAND_HEADER_SIZE + 23]), d.substr(COMMAND_HEADER_SIZE + 20, 2)});
    return starts;
  };
  // Drains requests left from discovery so that only the selection's request is counted next.
  startRequests();

  Manager().SelectDevice(NET_CAMERA_ID, SINGLE, PT_SD_CARD_PLAYBACK);
  const auto selected = startRequests();
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0].first, 1) << "stream kind of record playback";

  // Heartbeats are due 20 s after the selection: none at 19 s, both at 20 s.
  m_loop.Advance(19000);
  EXPECT_TRUE(startRequests().empty());
  m_loop.Advance(1000);
  const auto beats = startRequests();
  ASSERT_EQ(beats.size(), 2u) << "playback and download heartbeats";
  EXPECT_EQ(beats[0].first, 1);
  EXPECT_EQ(beats[1].first, 1);
  EXPECT_EQ(beats[0].second, selected[0].second) << "the playback heartbeat repeats the selection's request";
  EXPECT_NE(beats[1].second, selected[0].second) << "the download asks for the second media port";
  // The download check has not run at 20 s; it runs once 70 s later, at 90 s.
  EXPECT_EQ(m_downloads.nChecks, 0);
  m_loop.Advance(70000);
  EXPECT_EQ(m_downloads.nChecks, 1) << "download watchdog every 90 s";
}
