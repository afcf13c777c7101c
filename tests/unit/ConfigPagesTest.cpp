// The settings pages' decisions: when the system page has its answers (by camera kind, with a
// recorder channel reading its recorder's clock), and which tabs and pages the configuration window
// shows and opens for a camera kind.
#include "DeviceManagerTestSupport.h"
#include "device/ConfigPages.h"

using namespace dmtest;

namespace {
constexpr uint32_t CAMERA_ID = 0x01;
constexpr uint32_t RECORDER_ID = 0x50;
constexpr uint32_t CHANNEL_ID = 0x51;
}  // namespace

// Discovers a camera and a recorder with one channel, fetches the channel as a CHILD, and clears
// every answer flag so each case starts from none.
class SystemPageReadinessTest : public DeviceManagerTest {
 protected:
  void SetUp() override {
    DeviceManagerTest::SetUp();
    Start();
    m_pCamera = Discover(Camera(CAMERA_ID, u"Gate", "CAM-01", Now()));
    m_pRecorder = Discover(Recorder(RECORDER_ID, {CHANNEL_ID}, Now()));
    m_pChannel = Manager().GetDevice(CHANNEL_ID, CHILD);
    ASSERT_NE(m_pCamera, nullptr);
    ASSERT_NE(m_pRecorder, nullptr);
    ASSERT_NE(m_pChannel, nullptr);
    for (DeviceInfo* pDevice : {m_pCamera, m_pRecorder, m_pChannel}) pDevice->stQueryDone = {};
  }
  DeviceInfo* m_pCamera = nullptr;
  DeviceInfo* m_pRecorder = nullptr;
  DeviceInfo* m_pChannel = nullptr;
};

// A camera needs its format and its clock, and a recorder needs only its clock. A channel needs
// its own format plus its recorder's clock.
TEST_F(SystemPageReadinessTest, ReadyOnlyWithTheAnswersOfTheRightRecords) {
  enum Who { CAMERA, RECORDER, CHANNEL };
  struct Case {
    const char* szName;
    Who enPage;  // whose page
    bool bOwnFormat, bOwnClock, bRecorderClock;
    bool bReady;
  };
  const Case cases[] = {
      {"camera without answers", CAMERA, false, false, false, false},
      {"camera with its format only", CAMERA, true, false, false, false},
      {"camera with its clock only", CAMERA, false, true, false, false},
      {"camera with both", CAMERA, true, true, false, true},
      // A recorder shows no format: its clock alone makes the page ready.
      {"recorder with its clock", RECORDER, false, true, false, true},
      {"recorder without its clock", RECORDER, true, false, false, false},
      // A channel's clock is its recorder's; the channel's own clock flag does not count.
      {"channel with its own format and clock", CHANNEL, true, true, false, false},
      {"channel with its format and the recorder's clock", CHANNEL, true, false, true, true},
      {"channel with only the recorder's clock", CHANNEL, false, false, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    DeviceInfo* pPage = c.enPage == CAMERA ? m_pCamera : c.enPage == RECORDER ? m_pRecorder : m_pChannel;
    // All three records are reset each round so flags from an earlier case cannot make a later one
    // ready.
    for (DeviceInfo* pDevice : {m_pCamera, m_pRecorder, m_pChannel}) pDevice->stQueryDone = {};
    pPage->stQueryDone.bCmdGetTimeFormat = c.bOwnFormat;
    pPage->stQueryDone.bCmdGetNTP = c.bOwnClock;
    if (c.bRecorderClock) m_pRecorder->stQueryDone.bCmdGetNTP = 1;
    EXPECT_EQ(IsPageReady(kSystemPageReadiness, Manager(), *pPage), c.bReady);
  }
}

// SINGLE shows every tab and page. PARENT drops the SD tab and the alarm, SD and NAS pages. CHILD
// drops the network tab and page and opens on the system page. The system tab and page are always
// shown.
TEST(ConfigWindowPagesTest, TabsPagesAndMovesFollowTheCameraKind) {
  struct Case {
    uint32_t dwKind;
    bool bNetworkTab, bSdTab;
    bool bNetworkPage, bAlarmPage, bSdPage, bNasPage;
    ConfigPage enOpening;
  };
  const Case cases[] = {
      {SINGLE, true, true, true, true, true, true, CONFIG_PAGE_NETWORK},
      {PARENT, true, false, true, false, false, false, CONFIG_PAGE_NETWORK},
      {CHILD, false, true, false, true, true, true, CONFIG_PAGE_SYSTEM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dwKind);
    EXPECT_EQ(IsConfigTabShown(c.dwKind, CONFIG_PAGE_NETWORK), c.bNetworkTab);
    EXPECT_TRUE(IsConfigTabShown(c.dwKind, CONFIG_PAGE_SYSTEM));
    EXPECT_EQ(IsConfigTabShown(c.dwKind, CONFIG_PAGE_SD), c.bSdTab);
    EXPECT_EQ(IsConfigPageShown(c.dwKind, CONFIG_PAGE_NETWORK), c.bNetworkPage);
    EXPECT_TRUE(IsConfigPageShown(c.dwKind, CONFIG_PAGE_SYSTEM));
    EXPECT_EQ(IsConfigPageShown(c.dwKind, CONFIG_PAGE_ALARM), c.bAlarmPage);
    EXPECT_EQ(IsConfigPageShown(c.dwKind, CONFIG_PAGE_SD), c.bSdPage);
    EXPECT_EQ(IsConfigPageShown(c.dwKind, CONFIG_PAGE_NAS), c.bNasPage);
    EXPECT_EQ(ConfigOpeningPage(c.dwKind), c.enOpening);
  }

  struct Move {
    uint32_t dwKind;
    ConfigPage enFrom, enTo;
  };
  // Selecting a page the kind hides falls back: for CHILD to system, for PARENT to network. Pages
  // that are shown stay selected.
  const Move moves[] = {
      {CHILD, CONFIG_PAGE_NETWORK, CONFIG_PAGE_SYSTEM},   {CHILD, CONFIG_PAGE_SD, CONFIG_PAGE_SD},
      {CHILD, CONFIG_PAGE_SYSTEM, CONFIG_PAGE_SYSTEM},    {PARENT, CONFIG_PAGE_SD, CONFIG_PAGE_NETWORK},
      {PARENT, CONFIG_PAGE_NAS, CONFIG_PAGE_NETWORK},     {PARENT, CONFIG_PAGE_SYSTEM, CONFIG_PAGE_SYSTEM},
      {PARENT, CONFIG_PAGE_NETWORK, CONFIG_PAGE_NETWORK}, {SINGLE, CONFIG_PAGE_SD, CONFIG_PAGE_SD},
      {SINGLE, CONFIG_PAGE_NETWORK, CONFIG_PAGE_NETWORK},
  };
  for (const Move& m : moves) {
    SCOPED_TRACE(testing::Message() << m.dwKind << " from " << m.enFrom);
    EXPECT_EQ(ConfigPageAfterSelect(m.dwKind, m.enFrom), m.enTo);
  }
}

// Bit 7 set means the time is hidden: 0x02 hidden becomes 0x82, and 0x82 shown becomes 0x02. The
// low seven bits, the format index, never change, and 0x00 hidden gives 0x80.
TEST(TimeFormatByteTest, DisplaySwitchKeepsTheFormat) {
  struct Case {
    uint8_t byCurrent;
    bool bShown;
    uint8_t byNew;
  };
  const Case cases[] = {
      {0x02, false, 0x82}, {0x82, true, 0x02}, {0x05, true, 0x05}, {0x85, false, 0x85}, {0x00, false, 0x80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(int{c.byCurrent});
    EXPECT_EQ(TimeShownByte(c.byCurrent, c.bShown), c.byNew);
    EXPECT_EQ(IsTimeShown(c.byNew), c.bShown);
    EXPECT_EQ(TimeFormatIndexOf(c.byNew), c.byCurrent & 0x7F);
  }
}
