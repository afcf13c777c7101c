// The shortcut buttons' requests as the camera receives them: the microphone volume held to 87,
// the saved settings sent back, the listen switch with its notification, the SD-recording switch.
#include <gtest/gtest.h>

#include "DeviceManagerTestSupport.h"
#include "device/CameraShortcuts.h"
#include "protocol/CmdRecording.h"
#include "protocol/CmdViewer.h"

namespace dmtest {
namespace {
// FoundCamera discovers the camera under this id and then looks it up with the top-level mask, so
// the two must agree.
constexpr uint32_t CAMERA_ID = 0x0C0D0E0F;
// Received keeps only requests whose second byte equals this code, and treats them as viewer
// requests.
constexpr uint8_t CODE_VIEWER = 0x08;

class CameraShortcutsTest : public DeviceManagerTest {
 protected:
  // Registers m_notes before any switch, so the listen test counts every notification. Draining
  // CameraRequests() at the end leaves each later Received call with only what the test's own
  // calls sent.
  DeviceInfo& FoundCamera() {
    Start();
    m_hub.RegisterNotify(DWORD_NOTIFYID_LISTEN_FROM_CAMERA, &m_notes);
    EXPECT_TRUE(DiscoverOverNetwork(CAMERA_ID, "Gate"));
    DeviceInfo* pDevice = Manager().GetDevice(CAMERA_ID, CAMERA_MASK_TOP_LEVEL);
    EXPECT_NE(pDevice, nullptr);
    // The predicate is always false, so the loop runs to its full timeout and lets discovery and
    // the query plan finish.
    m_loop.RunUntil([] { return false; }, 50);
    CameraRequests();  // the query plan's requests so far
    return *pDevice;
  }
  // Bodies of the requests with the code that reach the camera.
  std::vector<std::string> Received(uint8_t byCode) {
    // Runs to the timeout so that queued requests reach the camera. Byte 1 of each request is its
    // code, and the body starts after the header.
    m_loop.RunUntil([] { return false; }, 100);
    std::vector<std::string> bodies;
    for (const std::string& d : CameraRequests())
      if (static_cast<uint8_t>(d[1]) == byCode) bodies.push_back(d.substr(COMMAND_HEADER_SIZE));
    return bodies;
  }
  static std::string Body(const ViewerCommandBody& body) { return std::string(body.begin(), body.end()); }
  static bool Contains(const std::vector<std::string>& bodies, const std::string& body) {
    return std::find(bodies.begin(), bodies.end(), body) != bodies.end();
  }
};

// Sets the microphone enable to 1 and the type to 2 beforehand, because the expected mic-speaker
// body carries both alongside the volume.
TEST_F(CameraShortcutsTest, MicrophoneVolumeIsHeldTo87AndTheReportAskedAgain) {
  DeviceInfo& device = FoundCamera();
  device.stMicrophoneInfo.bMicEnable = 1;
  device.stMicrophoneInfo.bMicrophoneType = 2;
  struct Case {
    uint8_t bySlider, bySent;
  };
  // For example, slider 100 sends 87, while slider 40 goes out unchanged as 40.
  for (const Case& c : {Case{100, 87}, Case{88, 87}, Case{87, 87}, Case{40, 40}, Case{0, 0}}) {
    SCOPED_TRACE(int{c.bySlider});
    SetMicrophoneVolume(m_engCmd, device, c.bySlider);
    // The device keeps the slider value, not the held value that is sent.
    EXPECT_EQ(device.stMicrophoneInfo.bVolMicrophone, c.bySlider);
    const std::vector<std::string> bodies = Received(CODE_VIEWER);
    EXPECT_TRUE(Contains(bodies, Body(ViewerMicSpeaker(c.bySent, 1, 2))));
    // Every volume change is followed by a volume query.
    EXPECT_TRUE(Contains(bodies, Body(ViewerGetVolume())));
  }
}

TEST_F(CameraShortcutsTest, ListenSwitchSendsSettingsAndChannelAndTellsTheWindows) {
  DeviceInfo& device = FoundCamera();
  device.stMicrophoneInfo.bVolMicrophone = 60;
  device.stMicrophoneInfo.bMicEnable = 1;

  // Switching on resends the saved volume 60 and enable 1, with type 0 because this test leaves
  // the type unset, and then opens the channel.
  SetListenFromCam(m_engCmd, m_hub, device, true);
  std::vector<std::string> bodies = Received(CODE_VIEWER);
  EXPECT_EQ(device.bListenFromCam, 1);
  EXPECT_TRUE(Contains(bodies, Body(ViewerMicSpeaker(60, 1, 0))));
  EXPECT_TRUE(Contains(bodies, Body(ViewerAudioChannel(true, true, false))));

  SetListenFromCam(m_engCmd, m_hub, device, false);
  bodies = Received(CODE_VIEWER);
  EXPECT_EQ(device.bListenFromCam, 0);
  // Exact equality: switching off sends only the channel request, with no microphone settings.
  EXPECT_EQ(bodies, std::vector<std::string>{Body(ViewerAudioChannel(false, true, false))});
  // One notification per switch.
  EXPECT_EQ(m_notes.Count(DWORD_NOTIFYID_LISTEN_FROM_CAMERA), 2u);
}

TEST_F(CameraShortcutsTest, SdRecordingSwitchFlipsTheFlagAndSendsStartOrStop) {
  DeviceInfo& device = FoundCamera();
  struct Case {
    uint8_t byFlagBefore, byFlagAfter, bySent;
  };
  // Recording (1) stops; enabled-but-idle (2, 3) and off (0) start.
  for (const Case& c : {Case{1, 0, 0}, Case{0, 1, 1}, Case{2, 1, 1}, Case{3, 1, 1}}) {
    SCOPED_TRACE(int{c.byFlagBefore});
    device.RecordFlag = c.byFlagBefore;
    // The return value is the new flag.
    EXPECT_EQ(SwitchSdRecording(m_engCmd, Manager(), device), c.byFlagAfter);
    EXPECT_EQ(device.RecordFlag, c.byFlagAfter);
    const std::vector<std::string> bodies = Received(CMD_SD_RECORD_SWITCH);
    // One start/stop request per switch, whose first body byte is 1 to start or 0 to stop.
    ASSERT_EQ(bodies.size(), 1u);
    ASSERT_GE(bodies[0].size(), 1u);
    EXPECT_EQ(static_cast<uint8_t>(bodies[0][0]), c.bySent);
  }
}
}  // namespace
}  // namespace dmtest
