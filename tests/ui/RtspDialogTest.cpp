// The RTSP stream dialog over the real engines: the camera is found through its discovery answer on
// the wire, and a socket of the test playing the camera receives what the dialog sends.
#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "MainWindowFixture.h"
#include "NetTestSupport.h"
#include "device/CameraSelection.h"
#include "lang/TextFormat.h"
#include "lang/TextIds.h"
#include "protocol/CommandHeader.h"
#include "ui/UiText.h"
#include "ui/main/DlgSystemRTSP.h"
#include "ui/skin/BalloonTip.h"
#include "ui/skin/ControlId.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/SkinComboBox.h"
#include "ui/skin/SkinEdit.h"

namespace uitest {
namespace {

constexpr uint32_t CAMERA_IP = 0x7F000014;  // 127.0.0.20
constexpr uint32_t CAMERA_ID = 0x44332211;  // wire bytes 11 22 33 44
constexpr uint32_t VIEWER_RTSP = 0x80000080;
constexpr size_t HEADER_BYTES = 16;

// The camera's discovery answer to a unicast request: its id as source, our address as destination.
std::string DiscoveryAnswer() {
  std::vector<uint8_t> body(104, 0);
  std::memcpy(body.data(), "Gate", 4);
  std::memcpy(body.data() + 32, "SERIAL-0001", 11);
  body[52] = 0x02;  // reached by unicast
  body[101] = 80;
  std::vector<uint8_t> out(COMMAND_BUFFER_SIZE);
  const size_t n = BuildCommand(out.data(), out.size(), 0x81, LOCAL_IP, CAMERA_ID, body.data(), body.size());
  std::string datagram(out.begin(), out.begin() + static_cast<ptrdiff_t>(n));
  std::swap_ranges(datagram.begin() + 8, datagram.begin() + 12, datagram.begin() + 12);
  return datagram;
}

uint32_t BigEndian(const std::string& data, size_t nOffset) {
  uint32_t v = 0;
  for (size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<uint8_t>(data[nOffset + i]);
  return v;
}

// P1..P4 of an RTSP viewer command: operation, enable word, main and sub stream words.
struct RtspRequest {
  uint32_t dwOp, dwEnable, dwMain, dwSub;
  bool operator==(const RtspRequest&) const = default;
};

class RtspDialogTest : public MainWindowTest {
 protected:
  void SetUp() override {
    MainWindowTest::SetUp();
    ASSERT_TRUE(m_camera.IsBound());
    ASSERT_TRUE(m_camera.Send(DiscoveryAnswer(), LOCAL_IP, CEngCmd::PLAIN_UNICAST_PORT));
    ASSERT_TRUE(
        m_loop.RunUntil([this] { return Devices().GetDevice(CAMERA_ID, CAMERA_MASK_TOP_LEVEL); }, 5000));
    // What the camera reported before: a PAL camera without the HD category, 1080p capable, whose
    // video report asks for the rate-control flag.
    DeviceInfo& device = Camera();
    device.stCapabilityInfo.dwCameraUIType = 2;
    device.stCapabilityInfo.dwCameraType = 1;
    device.stCapabilityInfo.bSupportHD1080p = 1;
    device.stVideoReport.byVideoStandard = 1;
    device.stVideoReport.byRateControl = 3;
    device.stQueryDone.bCmdGetVideoReport = 1;
    RtspRequests();  // the device manager's own queries after the discovery
  }
  void TearDown() override {
    m_dialog.reset();
    MainWindowTest::TearDown();
  }
  DeviceInfo& Camera() { return *Devices().GetDevice(CAMERA_ID, CAMERA_MASK_TOP_LEVEL); }
  void Open() {
    m_dialog.emplace(m_main.get(), m_loop, Devices(), Hub(), m_app->EngCmd(), CameraKey::Of(Camera()));
    m_dialog->show();
  }
  void Answer(uint32_t dwCameraId, RtspReport report) {
    m_app->EngCmd().NotifyEvent<EVT_RTSP_REPORT>(dwCameraId, report);
  }
  // The RTSP requests the camera received since the last call.
  std::vector<RtspRequest> RtspRequests() {
    m_loop.RunPending();
    std::vector<RtspRequest> requests;
    for (const PeerDatagram& d : m_camera.Drain()) {
      if (d.szData.size() < HEADER_BYTES + 32 || static_cast<uint8_t>(d.szData[1]) != 0x08) continue;
      const size_t nBody = HEADER_BYTES;
      if (BigEndian(d.szData, nBody + 4) != VIEWER_RTSP) continue;
      requests.push_back({BigEndian(d.szData, nBody + 8), BigEndian(d.szData, nBody + 12),
                          BigEndian(d.szData, nBody + 16), BigEndian(d.szData, nBody + 20)});
    }
    return requests;
  }
  static std::vector<QString> Items(const CSkinComboBox& combo) {
    std::vector<QString> items;
    for (int i = 0; i < combo.GetCount(); ++i) items.push_back(combo.GetLBText(i));
    return items;
  }
  void ExpectBalloon(QWidget& target, const QString& szText) {
    EXPECT_TRUE(CBalloonTip::Instance().IsOpen());
    EXPECT_EQ(CBalloonTip::Instance().Target(), &target);
    EXPECT_EQ(CBalloonTip::Instance().Text(), szText);
  }

  CPeerSocket m_camera{CAMERA_IP, CEngCmd::PLAIN_UNICAST_PORT};
  std::optional<CDlgSystemRTSP> m_dialog;
};

// main: 15 fps, D1, H.265, 1500 Kbps; sub: 5 fps, CIF, H.264, 256 Kbps; authentication on.
RtspReport Reported() {
  RtspReport report;
  report.dwDVIPID = CAMERA_ID;
  report.bEnableAuthenticate = 1;
  report.byMainFrameRate = 15;
  report.byMainResolution = 7;
  report.byMainVideoFormat = 2;
  report.usMainBitrate = 1500;
  report.bySubFrameRate = 5;
  report.bySubResolution = 4;
  report.bySubVideoFormat = 1;
  report.usSubBitrate = 256;
  return report;
}

// Stream word: rate flag bit 1, resolution bits 2-5, encoding 6-8, frame rate 9-15, bit rate 16-31.
constexpr uint32_t Word(uint32_t fps, uint32_t res, uint32_t format, uint32_t kbps) {
  return 1u << 1 | res << 2 | format << 6 | fps << 9 | kbps << 16;
}

TEST_F(RtspDialogTest, OpeningAsksTheCameraAndItsFirstAnswerFills) {
  Open();
  EXPECT_EQ(RtspRequests(), (std::vector<RtspRequest>{{0, 0, 0, 0}}));
  EXPECT_FALSE(m_dialog->OkButton().isEnabled());
  EXPECT_EQ(Items(m_dialog->Channel()),
            (std::vector<QString>{UiText(IDS_MASTER_CHANNEL), UiText(IDS_SLAVE_CHANNEL)}));
  EXPECT_EQ(m_dialog->Fps().GetCount(), 10);

  RtspReport other = Reported();
  other.byMainFrameRate = 1;
  Answer(0x0BADF00D, other);  // another camera's answer is not this dialog's
  EXPECT_FALSE(m_dialog->OkButton().isEnabled());
  Answer(CAMERA_ID, Reported());
  Answer(CAMERA_ID, other);  // only the first answer counts
  EXPECT_TRUE(m_dialog->OkButton().isEnabled());
  EXPECT_EQ(Items(m_dialog->Res()).size(), 5u);  // the camera reports 1080p
  EXPECT_EQ(Items(m_dialog->Format()), (std::vector<QString>{"H.264", "H.265", "MPEG4"}));
  EXPECT_EQ(m_dialog->Fps().currentText(), "15/12");
  EXPECT_EQ(m_dialog->Res().currentText(), "D1/VGA");
  EXPECT_EQ(m_dialog->Format().currentText(), "H.265");
  EXPECT_EQ(m_dialog->Bitrate().text(), "1500");

  m_dialog->Channel().SetCurSel(CDlgSystemRTSP::CHANNEL_SUB);
  m_dialog->OnChannelChanged();
  EXPECT_EQ(m_dialog->Fps().currentText(), "5");
  EXPECT_EQ(m_dialog->Res().currentText(), "CIF/QVGA");
  EXPECT_EQ(m_dialog->Format().currentText(), "H.264");
  EXPECT_EQ(m_dialog->Bitrate().text(), "256");

  // Picking a frame rate proposes the PAL camera's bit rate: CIF at 30/25 fps.
  m_dialog->Fps().SetCurSel(9);
  Q_EMIT m_dialog->Fps().activated(9);  // what a pick by the user raises
  EXPECT_EQ(m_dialog->Bitrate().text(), "320");
}

TEST_F(RtspDialogTest, NoAnswerWithinThreeSecondsIsReportedOnOk) {
  Open();
  m_loop.Advance(CDlgSystemRTSP::ANSWER_WAIT_MS - 1);
  EXPECT_FALSE(CBalloonTip::Instance().IsOpen() && CBalloonTip::Instance().Target() == &m_dialog->OkButton());
  m_loop.Advance(1);
  ExpectBalloon(m_dialog->OkButton(), UiText(IDS_HINT_GET_INFO_FAIL));
  Answer(CAMERA_ID, Reported());  // too late
  EXPECT_FALSE(m_dialog->OkButton().isEnabled());
}

// OK sends the chosen stream with the other one and the authentication switch as reported, and
// writes the main stream into the camera's video report.
TEST_F(RtspDialogTest, OkSendsTheChosenStreamAndKeepsTheRest) {
  Open();
  Answer(CAMERA_ID, Reported());
  RtspRequests();
  const size_t nChanged = m_notes.Count(DWORD_NOTIFYID_CAMERA_RTSP_CHANGED);
  m_dialog->Res().SetCurSel(4);  // 1080p
  m_dialog->Bitrate().setText("4000");
  m_dialog->OnOk();
  const uint32_t dwSub = Word(5, 4, 1, 256);
  EXPECT_EQ(RtspRequests(), (std::vector<RtspRequest>{{4, 1, Word(15, 9, 2, 4000), dwSub}}));
  ExpectBalloon(m_dialog->OkButton(), UiText(IDS_CTLTIP_OK));
  EXPECT_EQ(m_notes.Count(DWORD_NOTIFYID_CAMERA_RTSP_CHANGED), nChanged + 1);
  EXPECT_EQ(Camera().stVideoReport.byResolution, 9);
  EXPECT_EQ(Camera().stVideoReport.usBitrate, 4000);
  EXPECT_EQ(Camera().stRtspReport.usMainBitrate, 4000);

  // The sub stream next: the main stream goes back as just set.
  m_dialog->Channel().SetCurSel(CDlgSystemRTSP::CHANNEL_SUB);
  m_dialog->OnChannelChanged();
  m_dialog->Bitrate().setText("10000");
  m_dialog->OnOk();
  EXPECT_EQ(RtspRequests(), (std::vector<RtspRequest>{{4, 1, Word(15, 9, 2, 4000), Word(5, 4, 1, 10000)}}));
}

TEST_F(RtspDialogTest, RefusedValuesShowTheirTextAndSendNothing) {
  RtspReport unknownEncoding = Reported();
  unknownEncoding.byMainVideoFormat = 5;
  struct Case {
    const char* szName;
    QString szBitrate;
    bool bNoFps;
    int nFieldId;
    QString szText;
  } const cases[] = {
      {"bit rate that would wrap", "70000", false, CDlgSystemRTSP::IDC_BITRATE,
       ToQString(FormatText(IDS_HINT_RANGE_ERROR, 1, 10000))},
      {"bit rate 0", "0", false, CDlgSystemRTSP::IDC_BITRATE, ToQString(FormatText(IDS_HINT_MINIMAL_BPS, 1))},
      {"bit rate not a number", "fast", false, CDlgSystemRTSP::IDC_BITRATE,
       ToQString(FormatText(IDS_HINT_MINIMAL_BPS, 1))},
      {"no frame rate", "800", true, CDlgSystemRTSP::IDC_FPS, UiText(IDS_HINT_VALUE_EMPTY_ERROR)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    Open();
    Answer(CAMERA_ID, Reported());
    RtspRequests();
    if (c.bNoFps) m_dialog->Fps().SetCurSel(CSkinComboBox::CB_ERR);
    m_dialog->Bitrate().setText(c.szBitrate);
    m_dialog->OnOk();
    ExpectBalloon(*GetDlgItem(&*m_dialog, c.nFieldId), c.szText);
    EXPECT_TRUE(RtspRequests().empty());
    EXPECT_EQ(Camera().stRtspReport.usMainBitrate, 1500);  // as reported
    m_dialog.reset();
  }
  // An encoding outside the list selects nothing: OK asks for one instead of sending H.264.
  Open();
  Answer(CAMERA_ID, unknownEncoding);
  RtspRequests();
  EXPECT_EQ(m_dialog->Format().GetCurSel(), -1);
  m_dialog->OnOk();
  ExpectBalloon(m_dialog->Format(), UiText(IDS_HINT_VALUE_EMPTY_ERROR));
  EXPECT_TRUE(RtspRequests().empty());
}

}  // namespace
}  // namespace uitest
