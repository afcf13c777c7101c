// The camera-setting pane over real engines: which parts show, and what the PTZ page, the preset
// manager and the patrol dialog send, read by a socket in the camera's place.
#include <QTest>
#include <cstring>

#include "MainWindowFixture.h"
#include "NetTestSupport.h"
#include "device/CameraTypes.h"
#include "lang/TextIds.h"
#include "protocol/CommandHeader.h"
#include "ui/UiText.h"
#include "ui/main/DlgCamSetPTZ.h"
#include "ui/main/DlgCamSetPane.h"
#include "ui/main/DlgPTZPreset.h"
#include "ui/main/DlgPTZScanSchedule.h"
#include "ui/skin/BalloonTip.h"

namespace uitest {
namespace {

constexpr uint32_t CAMERA_IP = 0x7F000014;  // where the fixture's cameras answer from
constexpr uint16_t CAMERA_PORT = 8102;      // the plain unicast command port
constexpr uint32_t CAMERA_ID = 0x01020304;
constexpr uint8_t CMD_VIEWER_CODE = 0x08;
constexpr uint32_t SUB_PTZ = 0x10;
constexpr size_t VIEWER_BODY_BYTES = 32;

uint32_t BigEndian(const uint8_t* p) { return uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

// One PTZ command as the camera reads it: the command word and its 16 data bytes.
struct PtzSeen {
  uint32_t dwCommand;
  std::string szData;
  bool operator==(const PtzSeen&) const = default;
};

class CamSetPaneTest : public MainWindowTest {
 protected:
  CDlgCamSetPane& Pane() { return static_cast<CDlgCamSetPane&>(m_main->CamSetPane()); }
  CDlgCamSetPTZ& Ptz() { return Pane().PtzPage(); }

  // The PTZ commands that arrive until none comes for 300 ms; other datagrams (queries) are passed by.
  // The viewer body: prefix 0x50, class 2, two zero bytes, then the sub-command and P1 to P5 as
  // big-endian words; P2 to P5 carry the data bytes as little-endian groups of four.
  std::vector<PtzSeen> ReceivePtz() {
    std::vector<PtzSeen> seen;
    while (std::optional<PeerDatagram> datagram = m_camera.Receive(300)) {
      const auto* p = reinterpret_cast<const uint8_t*>(datagram->szData.data());
      if (datagram->szData.size() < COMMAND_HEADER_SIZE + VIEWER_BODY_BYTES || p[1] != CMD_VIEWER_CODE)
        continue;
      const uint8_t* pBody = p + COMMAND_HEADER_SIZE;
      const auto word = [&](int i) { return BigEndian(pBody + 4 + 4 * i); };
      if (word(0) != SUB_PTZ) continue;
      std::string szData;
      for (int i = 2; i < 6; ++i)
        for (int shift = 0; shift < 32; shift += 8) szData.push_back(char(word(i) >> shift & 0xFF));
      szData.resize(std::strlen(szData.c_str()));
      seen.push_back({word(1), szData});
    }
    return seen;
  }

  // The body of the first datagram with the code that arrives within a second.
  std::vector<uint8_t> ReceiveBody(uint8_t byCode) {
    while (std::optional<PeerDatagram> datagram = m_camera.Receive(1000)) {
      const auto* p = reinterpret_cast<const uint8_t*>(datagram->szData.data());
      if (datagram->szData.size() >= COMMAND_HEADER_SIZE && p[1] == byCode)
        return {p + COMMAND_HEADER_SIZE, p + datagram->szData.size()};
    }
    return {};
  }

  // The camera's preset list as it reports it: every preset 1 to n, with an empty name when it has
  // none, in names of L bytes.
  void ReportPresets(DeviceInfo& device, uint16_t usCount, uint8_t byNameLength,
                     const std::map<uint32_t, std::string>& names) {
    std::vector<uint8_t> body = {0x0F, 0, 0};
    const auto put = [&](uint32_t w) {
      for (int shift = 24; shift >= 0; shift -= 8) body.push_back(uint8_t(w >> shift));
    };
    put(uint32_t(byNameLength) << 16 | usCount);
    for (uint32_t n = 1; n <= usCount; ++n) {
      put(n);
      const auto found = names.find(n);
      std::string szField = found == names.end() ? std::string() : found->second;
      szField.resize(byNameLength, '\0');
      body.insert(body.end(), szField.begin(), szField.end());
    }
    Answer(CMD_VIEWER_CODE, device.dwDVIPID, body);
    ASSERT_NE(m_app->EngCmd().GetPresetList(device.dwDVIPID), nullptr);
  }

  // A datagram from the camera as the engine's socket hands it in.
  void Answer(uint8_t byCode, uint32_t dwDVIPID, const std::vector<uint8_t>& body) {
    std::vector<uint8_t> out(COMMAND_BUFFER_SIZE);
    out.resize(BuildCommand(out.data(), out.size(), byCode, LOCAL_IP, dwDVIPID, body.data(), body.size()));
    // A camera sends its id as source and our address as destination: the two fields change places.
    std::swap_ranges(out.begin() + 8, out.begin() + 12, out.begin() + 12);
    m_app->EngCmd().DispatchDatagram(out, CAMERA_IP, CAMERA_PORT, false, false, 0);
  }

  // A camera that answered a unicast discovery request from CAMERA_IP, so that the engine sends its
  // commands there, selected for live view.
  DeviceInfo& LiveCamera() {
    std::vector<uint8_t> body(104, 0);
    std::memcpy(body.data(), "Porch", 5);
    std::memcpy(body.data() + 32, "VM0012345", 9);
    body[52] = 0x02;  // the answer to a unicast request
    body[101] = 80;
    Answer(0x81, CAMERA_ID, body);
    DeviceInfo* pDevice = Devices().GetDevice(CAMERA_ID, CAMERA_MASK_TOP_LEVEL);
    EXPECT_NE(pDevice, nullptr);
    Devices().SelectDevice(pDevice->dwDVIPID, pDevice->enCameraType, PT_REALTIME);
    ReceivePtz();  // the selection's queries
    return *pDevice;
  }

  CPeerSocket m_camera{CAMERA_IP, CAMERA_PORT};
};

TEST_F(CamSetPaneTest, PtzShowsOnlyForALiveCamera) {
  EXPECT_FALSE(Pane().PtzTab().isVisible());
  EXPECT_FALSE(Ptz().isVisible());
  DeviceInfo& device = SelectedCamera(PT_REALTIME);
  EXPECT_TRUE(Pane().PtzTab().isVisible());
  EXPECT_TRUE(Ptz().isVisible());
  Devices().CancelSelectDevice();
  EXPECT_FALSE(Ptz().isVisible());
  Devices().SelectDevice(device.dwDVIPID, device.enCameraType, PT_SD_CARD_PLAYBACK);
  EXPECT_FALSE(Pane().PtzTab().isVisible());
  EXPECT_FALSE(Ptz().isVisible());
}

// Every button sends its action with the two speeds on press, and the stop on release, by mouse and
// by a held Space key.
TEST_F(CamSetPaneTest, PressSendsTheMoveReleaseTheStop) {
  ASSERT_TRUE(m_camera.IsBound());
  LiveCamera();
  Ptz().HorizontalSpeed().setText("7");
  Ptz().VerticalSpeed().setText("3");
  for (int i = 0; i < CDlgCamSetPTZ::MOVE_BUTTON_COUNT; ++i) {
    CSkinButton& button = Ptz().MoveButton(i);
    const uint32_t dwMove = uint32_t(Ptz().MoveAction(i)) << 16 | 7 << 8 | 3;
    QTest::mousePress(&button, Qt::LeftButton);
    QTest::mouseRelease(&button, Qt::LeftButton);
    EXPECT_EQ(ReceivePtz(), (std::vector<PtzSeen>{{dwMove, ""}, {0, ""}})) << "button " << i;
  }
  CSkinButton& up = Ptz().MoveButton(1);
  up.setFocus();
  QTest::keyPress(&up, Qt::Key_Space);
  EXPECT_EQ(ReceivePtz(), (std::vector<PtzSeen>{{0x40080703, ""}}));
  QTest::keyRelease(&up, Qt::Key_Space);
  EXPECT_EQ(ReceivePtz(), (std::vector<PtzSeen>{{0, ""}}));
}

TEST_F(CamSetPaneTest, SpeedAboveTheByteCannotBeTyped) {
  for (CSkinEdit* pSpeed : {&Ptz().HorizontalSpeed(), &Ptz().VerticalSpeed()}) {
    pSpeed->clear();
    QTest::keyClicks(pSpeed, "300");
    EXPECT_EQ(pSpeed->text(), "30");
    pSpeed->clear();
    QTest::keyClicks(pSpeed, "-256");
    EXPECT_EQ(pSpeed->text(), "25");
    pSpeed->clear();
    QTest::keyClicks(pSpeed, "0255");
    EXPECT_EQ(pSpeed->text(), "0");
    pSpeed->setText("7");  // as a screen reader sets it
    pSpeed->setText("300");
    EXPECT_EQ(pSpeed->text(), "7");
  }
}

TEST_F(CamSetPaneTest, ScanStartAndStopSwapTheButtons) {
  LiveCamera();
  ASSERT_TRUE(Ptz().StartScanButton().isEnabled());
  ASSERT_FALSE(Ptz().StopScanButton().isEnabled());
  Ptz().StartScanButton().click();
  EXPECT_EQ(ReceivePtz(), (std::vector<PtzSeen>{{0xC0070062, ""}}));
  EXPECT_FALSE(Ptz().StartScanButton().isEnabled());
  EXPECT_TRUE(Ptz().StopScanButton().isEnabled());
  Ptz().StopScanButton().click();
  EXPECT_EQ(ReceivePtz(), (std::vector<PtzSeen>{{0xC0070063, ""}}));
  EXPECT_TRUE(Ptz().StartScanButton().isEnabled());
}

// The list offers presets by number; choosing one sends its number, not its row.
TEST_F(CamSetPaneTest, PresetChoiceSendsItsNumber) {
  DeviceInfo& device = LiveCamera();
  ReportPresets(device, 8, 20, {{5, "Porch"}, {7, "Barn"}});
  Ptz().Refresh();
  ReceivePtz();
  ASSERT_EQ(Ptz().PresetChoice().count(), 8);
  EXPECT_EQ(Ptz().PresetChoice().itemText(4), "5--Porch");
  EXPECT_EQ(Ptz().PresetChoice().itemText(5), "6--");
  Ptz().PresetChoice().activated(6);
  EXPECT_EQ(ReceivePtz(), (std::vector<PtzSeen>{{0xC0070007, ""}}));
}

TEST_F(CamSetPaneTest, PresetManagerSendsOnlyTheChanges) {
  DeviceInfo& device = LiveCamera();
  ReportPresets(device, 8, 20, {{1, "Gate"}, {5, "Porch"}, {7, "Barn"}});
  ReceivePtz();
  CDlgPTZPreset dialog(m_main.get(), Devices(), m_app->EngCmd(), CameraKey::Of(device));
  dialog.show();
  ASSERT_EQ(dialog.List().RowCount(), 9);  // presets 0 to 8
  dialog.List().SetCurrentRow(5);
  EXPECT_EQ(dialog.NameEdit().text(), "Porch");
  EXPECT_TRUE(dialog.Button(CDlgPTZPreset::CMD_CHANGE).isEnabled());
  dialog.NameEdit().setText("Yard");
  dialog.Button(CDlgPTZPreset::CMD_CHANGE).click();
  dialog.List().SetCurrentRow(7);
  dialog.Button(CDlgPTZPreset::CMD_DELETE).click();
  EXPECT_FALSE(dialog.Button(CDlgPTZPreset::CMD_DELETE).isEnabled());
  dialog.List().SetCurrentRow(3);
  EXPECT_FALSE(dialog.Button(CDlgPTZPreset::CMD_CHANGE).isVisible());
  // Refused: empty, and longer than the 16 bytes a name can carry.
  for (const char* szName : {"", "A-name-too-long-17"}) {
    dialog.NameEdit().setText(szName);
    dialog.Button(CDlgPTZPreset::CMD_ADD).click();
    EXPECT_EQ(dialog.List().CellText(3, 1), "");
  }
  EXPECT_EQ(CBalloonTip::Instance().Text(), UiText(IDS_HINT_PRESETNAMETOOLONG));
  dialog.Button(CDlgPTZPreset::CMD_SAVE).click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  const std::vector<PtzSeen> seen = ReceivePtz();
  // The query that follows reads the camera's list again.
  EXPECT_EQ(seen, (std::vector<PtzSeen>{{0xC0030005, "Yard"}, {0xC0050007, ""}, {0x20050000, ""}}));
}

TEST_F(CamSetPaneTest, PatrolRefusesOverlapsAndSendsTheSchedule) {
  DeviceInfo& device = LiveCamera();
  ReportPresets(device, 8, 20, {{5, "Porch"}});
  CDlgPTZScanSchedule dialog(m_main.get(), Devices(), m_app->EngCmd(), CameraKey::Of(device));
  dialog.show();
  dialog.Button(CDlgPTZScanSchedule::CMD_ADD_RANGE).click();
  EXPECT_EQ(CBalloonTip::Instance().Text(), UiText(IDS_PLEASE_SELECT_PATH));
  dialog.GroupList().SetCurrentRow(0);  // tour group 1
  ASSERT_EQ(dialog.PresetChoice().count(), 8);
  dialog.PresetChoice().SetCurSel(4);
  dialog.Button(CDlgPTZScanSchedule::CMD_ADD_PRESET).click();
  ASSERT_EQ(dialog.GroupPresetList().RowCount(), 1);
  EXPECT_EQ(dialog.GroupPresetList().CellText(0, 0), "5--Porch");
  dialog.StartTime().setTime({8, 0});
  dialog.EndTime().setTime({9, 0});
  dialog.Button(CDlgPTZScanSchedule::CMD_ADD_RANGE).click();
  dialog.StartTime().setTime({9, 0});
  dialog.EndTime().setTime({10, 0});
  dialog.Button(CDlgPTZScanSchedule::CMD_ADD_RANGE).click();
  EXPECT_EQ(CBalloonTip::Instance().Text(), UiText(IDS_HINT_OVERLAP_TIME));
  EXPECT_EQ(CBalloonTip::Instance().Target(), &dialog.EndTime());
  ASSERT_EQ(dialog.RangeList().RowCount(), 1);
  EXPECT_EQ(dialog.RangeList().CellText(0, 0), "08:00 - 09:00");
  m_camera.Receive(0);
  dialog.Button(CDlgPTZScanSchedule::CMD_OK).click();
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // As the camera reads it: u8 operation, u8 enabled, u8 group count, per group {u8 number, u8 preset
  // count n, n presets}, u8 range count, per range {u8 group, u32 start, u32 end}.
  const std::vector<uint8_t> body = ReceiveBody(0x2F);
  const std::vector<uint8_t> expected = {1, 0, 10,  // set, off, 10 groups
                                         0, 0, 1,  1, 5, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0,  //
                                         1, 1, 0,  0, 8, 0, 0, 0, 9, 0};  // group 1 08:00 - 09:00
  ASSERT_GE(body.size(), expected.size());
  EXPECT_EQ(std::vector<uint8_t>(body.begin(), body.begin() + ptrdiff_t(expected.size())), expected);
  EXPECT_TRUE(
      std::all_of(body.begin() + ptrdiff_t(expected.size()), body.end(), [](uint8_t b) { return b == 0; }));
  const PatrolSchedule& kept = device.stPatrolSchedule;
  EXPECT_EQ(kept.byTimeRangeCount, 1);
  EXPECT_EQ(kept.ranges[0].byGroupNumber, 1);
  EXPECT_EQ(kept.groups[1].byPresetCount, 1);
  EXPECT_EQ(kept.groups[1].byPresets[0], 5);
}

}  // namespace
}  // namespace uitest
