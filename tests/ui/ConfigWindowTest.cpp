// The configuration window over the real engines, with a camera peer that receives what the pages
// send: the system page waits for its answers and fills from the record; its name, time-format and
// time-display requests reach the camera as the camera expects them; refused values send nothing;
// a request that cannot go out shows "Failed"; the password dialog stores a new password only when
// the camera takes it; edits refuse text beyond their field's byte width.
#include "DeviceManagerTestSupport.h"
#include "MainWindowFixture.h"
#include "protocol/CmdSystem.h"
#include "protocol/CmdViewer.h"
#include "ui/config/DlgCamConfigPane.h"
#include "ui/config/DlgConfigSystem.h"
#include "ui/config/DlgSystemDome.h"
#include "ui/config/DlgSystemNTP.h"
#include "ui/config/DlgSystemPassword.h"
#include "ui/skin/BalloonTip.h"
#include "ui/skin/ControlId.h"
#include "ui/skin/SkinCheckBox.h"
#include "ui/skin/SkinComboBox.h"
#include "ui/skin/SkinEdit.h"

namespace uitest {
namespace {
// Discovery answers and the password replies are tagged with this id. The dome test offers
// CAMERA_ID + 1 as another camera's answer, which the dialog must ignore.
constexpr uint32_t CAMERA_ID = 0x0A0B0C0D;
// Received keeps a datagram only when byte 1 of its header equals one of these codes; every other
// datagram that reaches the peer is dropped.
constexpr uint8_t CODE_VIEWER = 0x08;
constexpr uint8_t CODE_SET_NAME = 0x0E;
constexpr uint8_t CODE_CHANGE_PASSWORD = 0x06;
constexpr uint8_t CODE_DOME = 0x6A;

// m_peer is bound to dmtest::CAMERA_IP on PLAIN_UNICAST_PORT, where the engine sends commands for
// a camera that answered discovery from that address. Every page request in these tests lands
// there.
class ConfigWindowTest : public MainWindowTest {
 protected:
  // A camera that answered discovery from the peer's address, selected for the pages.
  DeviceInfo& PeerCamera() {
    // Flag byte 0x02 in the discovery body marks a unicast answer. The engine then keeps the
    // peer's address for this camera, and the camera is selected with play type 1 so the pages
    // follow it.
    const std::string datagram =
        dmtest::Datagram(0x81, CAMERA_ID, dmtest::DiscoveryBody("Gate", "VM-GATE01", 0x02));
    m_app->EngCmd().DispatchDatagram({reinterpret_cast<const uint8_t*>(datagram.data()), datagram.size()},
                                     dmtest::CAMERA_IP, CEngCmd::PLAIN_UNICAST_PORT, false, false, 0);
    // Looked up as a top-level camera, the mask the discovery answer registers it under.
    DeviceInfo* pDevice = Devices().GetDevice(CAMERA_ID, CAMERA_MASK_TOP_LEVEL);
    EXPECT_NE(pDevice, nullptr);
    Devices().SelectDevice(CAMERA_ID, pDevice->enCameraType, 1);
    return *pDevice;
  }
  // The returned pointer owns the window. Tests hold it for the whole test because the page
  // references they take point into it. Showing the window starts the system page's wait.
  std::unique_ptr<CDlgCamConfigPane> OpenWindow() {
    auto pWindow = std::make_unique<CDlgCamConfigPane>(
        m_main.get(), ConfigPageParts{Devices(), Hub(), m_loop, m_app->EngCmd(), &m_downloads});
    pWindow->show();
    return pWindow;
  }
  // Casts without a check; this relies on the CONFIG_PAGE_SYSTEM slot holding a CDlgConfigSystem.
  static CDlgConfigSystem& SystemPage(CDlgCamConfigPane& window) {
    return *static_cast<CDlgConfigSystem*>(window.Page(CONFIG_PAGE_SYSTEM));
  }
  // Looks a control up by id and casts it to the type the caller names. The caller must name the
  // control's real type.
  template <typename Control>
  static Control& Item(QWidget& window, int nId) {
    return *static_cast<Control*>(GetDlgItem(&window, nId));
  }
  // Bodies of the requests with the code that reached the camera since the last call.
  std::vector<std::string> Received(uint8_t byCode) {
    // Runs the loop for 100 ms with a predicate that never holds, so queued sends leave before
    // Drain. Drain empties the peer's whole queue. Tests therefore call this once before acting,
    // to discard the selection's own queries.
    m_loop.RunUntil([] { return false; }, 100);
    std::vector<std::string> bodies;
    for (const PeerDatagram& d : m_peer.Drain())
      if (d.szData.size() >= COMMAND_HEADER_SIZE && static_cast<uint8_t>(d.szData[1]) == byCode)
        bodies.push_back(d.szData.substr(COMMAND_HEADER_SIZE));
    return bodies;
  }
  static std::string Body(const ViewerCommandBody& body) { return std::string(body.begin(), body.end()); }
  // The set-name body is the name padded with zero bytes to CAMERA_NAME_BYTES, then one byte for
  // the recorder. For "Front door" that is 10 name bytes, then zeros up to the width, then 0.
  static std::string NameBody(const std::string& szName, uint8_t byRecorder) {
    std::string body = szName;
    body.resize(CAMERA_NAME_BYTES, '\0');
    return body + char(byRecorder);
  }

  CPeerSocket m_peer{dmtest::CAMERA_IP, CEngCmd::PLAIN_UNICAST_PORT};
};

TEST_F(ConfigWindowTest, SystemPageWaitsForItsAnswersThenFills) {
  DeviceInfo& device = PeerCamera();
  // With both query flags cleared, the page has nothing to fill from and must stay disabled and
  // waiting.
  device.stQueryDone.bCmdGetTimeFormat = 0;
  device.stQueryDone.bCmdGetNTP = 0;
  // Worked example: 0x82 & 0x7F = 2 selects combo row 2. Bit 0x80 set leaves Show Time unchecked,
  // which is what the checks after Ready expect.
  device.bTimeFormat = 0x82;  // third format, time not shown
  const auto pWindow = OpenWindow();
  CDlgConfigSystem& page = SystemPage(*pWindow);
  // This version has no network page: the window opens on the system page, disabled while it waits.
  EXPECT_TRUE(page.isVisible());
  EXPECT_FALSE(page.isEnabled());
  EXPECT_EQ(page.Wait().GetState(), CConfigPageWait::State::Waiting);
  device.stQueryDone.bCmdGetTimeFormat = 1;
  // Each Tick re-reads the query flags. The format flag alone does not make the page Ready.
  page.Wait().Tick();
  EXPECT_EQ(page.Wait().GetState(), CConfigPageWait::State::Waiting);  // the clock is still missing
  device.stQueryDone.bCmdGetNTP = 1;
  page.Wait().Tick();
  EXPECT_EQ(page.Wait().GetState(), CConfigPageWait::State::Ready);
  EXPECT_TRUE(page.isEnabled());
  EXPECT_EQ(Item<CSkinEdit>(page, CDlgConfigSystem::IDC_NAME).text(), "Gate");
  EXPECT_EQ(Item<CSkinComboBox>(page, CDlgConfigSystem::IDC_TIME_FORMAT).GetCurSel(), 2);
  EXPECT_FALSE(Item<CSkinCheckBox>(page, CDlgConfigSystem::IDC_SHOW_TIME).GetCheck());
  for (int nId : {CDlgConfigSystem::IDC_CLOCK, CDlgConfigSystem::IDC_PASSWORD, CDlgConfigSystem::IDC_DOME,
                  CDlgConfigSystem::IDC_RTSP, CDlgConfigSystem::IDC_REBOOT})
    EXPECT_TRUE(GetDlgItem(&page, nId)->isEnabled()) << nId;

  // Without answers the page gives up after 40 asks.
  Devices().CancelSelectDevice();
  device.stQueryDone.bCmdGetNTP = 0;
  // Reselecting restarts the wait. With the clock flag cleared again, no tick can reach Ready.
  Devices().SelectDevice(CAMERA_ID, device.enCameraType, 1);
  EXPECT_EQ(page.Wait().GetState(), CConfigPageWait::State::Waiting);
  // PAGE_POLL_TICKS - 1 ticks still leave it Waiting. The next tick is the one that turns it
  // Failed and disables the page.
  for (int n = 1; n < PAGE_POLL_TICKS; ++n) page.Wait().Tick();
  EXPECT_EQ(page.Wait().GetState(), CConfigPageWait::State::Waiting);
  page.Wait().Tick();
  EXPECT_EQ(page.Wait().GetState(), CConfigPageWait::State::Failed);
  EXPECT_FALSE(page.isEnabled());
  EXPECT_EQ(CBalloonTip::Instance().Text(), "Get Information Fail");
}

TEST_F(ConfigWindowTest, SystemPageSendsWhatTheCameraExpects) {
  DeviceInfo& device = PeerCamera();
  device.stQueryDone.bCmdGetTimeFormat = 1;
  device.stQueryDone.bCmdGetNTP = 1;
  // 0x01 has the hidden bit clear, so the page starts with the time shown.
  device.bTimeFormat = 0x01;
  const auto pWindow = OpenWindow();
  CDlgConfigSystem& page = SystemPage(*pWindow);
  ASSERT_EQ(page.Wait().GetState(), CConfigPageWait::State::Ready);
  // Drops any name requests sent while opening, so each case sees only its own send.
  Received(CODE_SET_NAME);

  struct NameCase {
    const char* szName;
    std::vector<std::string> sent;
  };
  // A leading space and an empty name are ignored without a send or a balloon. A multibyte UTF-8
  // name goes out as its raw bytes inside the fixed field.
  const NameCase names[] = {
      {"Front door", {NameBody("Front door", 0)}},
      {" Front door", {}},  // leading space: ignored
      {"", {}},
      {"\xe5\x89\x8d\xe9\x97\xa8", {NameBody("\xe5\x89\x8d\xe9\x97\xa8", 0)}},
  };
  for (const NameCase& c : names) {
    SCOPED_TRACE(c.szName);
    // Closing the balloon first makes IsOpen reflect only the current case.
    CBalloonTip::Instance().Close();
    Item<CSkinEdit>(page, CDlgConfigSystem::IDC_NAME).setText(QString::fromUtf8(c.szName));
    page.OnBtnSetName();
    EXPECT_EQ(Received(CODE_SET_NAME), c.sent);
    EXPECT_EQ(CBalloonTip::Instance().IsOpen(), !c.sent.empty());
    if (!c.sent.empty()) {
      EXPECT_EQ(CBalloonTip::Instance().Text(), "OK");
    }
  }

  Received(CODE_VIEWER);
  // Setting the row alone does not send. The handler is called with the same index, and row 4 goes
  // out as format value 0x04.
  Item<CSkinComboBox>(page, CDlgConfigSystem::IDC_TIME_FORMAT).SetCurSel(4);
  page.OnTimeFormatChanged(4);
  EXPECT_EQ(Received(CODE_VIEWER), std::vector<std::string>{Body(ViewerSetTimeFormat(0x04))});
  // Hiding the time keeps the new format and sets the hidden bit; showing it again clears it.
  Item<CSkinCheckBox>(page, CDlgConfigSystem::IDC_SHOW_TIME).SetCheck(false);
  page.OnShowTimeClicked();
  // Hiding sends the display request first, then the format with bit 0x80 added: 0x04 | 0x80 =
  // 0x84. Showing again sends 0x04 without the bit.
  EXPECT_EQ(Received(CODE_VIEWER),
            (std::vector<std::string>{Body(ViewerTimeDisplay(false)), Body(ViewerSetTimeFormat(0x84))}));
  Item<CSkinCheckBox>(page, CDlgConfigSystem::IDC_SHOW_TIME).SetCheck(true);
  page.OnShowTimeClicked();
  EXPECT_EQ(Received(CODE_VIEWER),
            (std::vector<std::string>{Body(ViewerTimeDisplay(true)), Body(ViewerSetTimeFormat(0x04))}));
}

TEST_F(ConfigWindowTest, ControlsFollowTheCameraKind) {
  constexpr uint32_t RECORDER_ID = 0x50, CHANNEL_ID = 0x51;
  // The recorder carries one channel, CHANNEL_ID. Announcing it through the discovery event
  // registers both as PARENT and CHILD.
  const CameraItem recorder = dmtest::Recorder(RECORDER_ID, {CHANNEL_ID}, m_loop.GetTickCount());
  m_app->EngCmd().NotifyEvent<EVT_DISCOVERY>(RECORDER_ID, recorder);
  const auto pWindow = OpenWindow();
  CDlgConfigSystem& page = SystemPage(*pWindow);
  using S = CDlgConfigSystem;
  struct Case {
    const char* szName;
    uint32_t dwId;
    CameraKind enKind;
    std::vector<int> disabled;
  };
  // Per kind, the controls that must be disabled. A recorder loses dome, RTSP and the time
  // controls; a channel loses clock, password and reboot. Every control not listed must stay
  // enabled.
  const Case cases[] = {
      {"recorder", RECORDER_ID, PARENT, {S::IDC_DOME, S::IDC_RTSP, S::IDC_TIME_FORMAT, S::IDC_SHOW_TIME}},
      {"recorder channel", CHANNEL_ID, CHILD, {S::IDC_CLOCK, S::IDC_PASSWORD, S::IDC_REBOOT}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    Devices().CancelSelectDevice();
    Devices().SelectDevice(c.dwId, c.enKind, 1);
    // A recorder waits only for its clock; a channel for its own format and its recorder's clock.
    DeviceInfo* pRecorder = Devices().GetDevice(RECORDER_ID, PARENT);
    DeviceInfo* pChannel = Devices().GetDevice(CHANNEL_ID, CHILD);
    ASSERT_TRUE(pRecorder != nullptr && pChannel != nullptr);
    // Both flags are set on every pass, so a single Tick must bring either kind to Ready.
    pRecorder->stQueryDone.bCmdGetNTP = 1;
    pChannel->stQueryDone.bCmdGetTimeFormat = 1;
    page.Wait().Tick();
    ASSERT_EQ(page.Wait().GetState(), CConfigPageWait::State::Ready);
    EXPECT_EQ(pWindow->CurrentPage(), CONFIG_PAGE_SYSTEM);
    for (int nId : {S::IDC_NAME, S::IDC_SAVE_NAME, S::IDC_SHOW_TIME, S::IDC_TIME_FORMAT, S::IDC_CLOCK,
                    S::IDC_PASSWORD, S::IDC_DOME, S::IDC_RTSP, S::IDC_REBOOT}) {
      const bool bDisabled = std::find(c.disabled.begin(), c.disabled.end(), nId) != c.disabled.end();
      EXPECT_EQ(GetDlgItem(&page, nId)->isEnabled(), !bDisabled) << nId;
    }
  }
}

TEST_F(ConfigWindowTest, SaveThatCannotBeSentSaysFailed) {
  // A camera the online engine never heard from: there is no address to send to.
  DeviceInfo& device = SelectedCamera();
  device.stQueryDone.bCmdGetTimeFormat = 1;
  device.stQueryDone.bCmdGetNTP = 1;
  const auto pWindow = OpenWindow();
  CDlgConfigSystem& page = SystemPage(*pWindow);
  ASSERT_EQ(page.Wait().GetState(), CConfigPageWait::State::Ready);
  Item<CSkinEdit>(page, CDlgConfigSystem::IDC_NAME).setText("Barn");
  page.OnBtnSetName();
  EXPECT_EQ(CBalloonTip::Instance().Text(), "Failed");
}

TEST_F(ConfigWindowTest, EditsRefuseTextBeyondTheirByteWidth) {
  DeviceInfo& device = PeerCamera();
  device.stQueryDone.bCmdGetTimeFormat = 1;
  device.stQueryDone.bCmdGetNTP = 1;
  const auto pWindow = OpenWindow();
  ASSERT_TRUE(SystemPage(*pWindow).isEnabled());
  CSkinEdit& name = Item<CSkinEdit>(SystemPage(*pWindow), CDlgConfigSystem::IDC_NAME);
  struct Case {
    const char* szName;
    QString szTyped;
    bool bAtOnce;  // pasted as one text, else typed character by character
    QString szKept;
  };
  const QString szCjk = QString::fromUtf8("\xe5\x89\x8d");  // three bytes
  // The name field holds 32 bytes. Eleven three-byte characters need 33 bytes, so typing stops
  // after 10 (30 bytes). "ab" plus 10 of them is 2 + 30 = 32, which fits, and the eleventh would
  // make 35. A paste that is too long is refused whole rather than cut.
  const Case cases[] = {
      {"40 letters typed keep 32", QString(40, u'a'), false, QString(32, u'a')},
      {"11 three-byte characters typed keep 10", szCjk.repeated(11), false, szCjk.repeated(10)},
      {"two letters and 11 CJK typed keep 10 CJK", "ab" + szCjk.repeated(11), false,
       "ab" + szCjk.repeated(10)},
      {"32 letters pasted", QString(32, u'a'), true, QString(32, u'a')},
      {"33 letters pasted are refused whole", QString(33, u'a'), true, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    name.clear();
    if (c.bAtOnce) {
      name.insert(c.szTyped);
    } else {
      // Inserting one QChar at a time acts like typing, so each character is checked against the
      // bytes left.
      for (const QChar ch : c.szTyped) name.insert(QString(ch));
    }
    EXPECT_EQ(name.text(), c.szKept);
  }
}

TEST_F(ConfigWindowTest, PasswordIsStoredOnlyWhenTheCameraTakesIt) {
  DeviceInfo& device = PeerCamera();
  // This is the stored password the dialog compares the old field with. "wrong" is refused below
  // for that reason.
  std::memcpy(device.stPasswordInfo.pszInputPassword, "old", 3);
  Received(CODE_CHANGE_PASSWORD);
  CDlgSystemPassword dialog(m_main.get(), Devices(), m_loop, m_app->EngCmd(), CameraKey::Of(device));
  dialog.show();
  const auto fill = [&](const char* szOld, const char* szNew, const char* szConfirm) {
    Item<CSkinEdit>(dialog, CDlgSystemPassword::IDC_OLD).setText(szOld);
    Item<CSkinEdit>(dialog, CDlgSystemPassword::IDC_NEW).setText(szNew);
    Item<CSkinEdit>(dialog, CDlgSystemPassword::IDC_CONFIRM).setText(szConfirm);
  };
  // The new-password edit masks its text.
  EXPECT_EQ(Item<CSkinEdit>(dialog, CDlgSystemPassword::IDC_NEW).echoMode(), QLineEdit::Password);

  struct Refusal {
    const char* szOld;
    const char* szConfirm;
    const char* szText;
    int nCtrlId;
  };
  // Each refusal puts its text on the offending edit and sends nothing: a wrong old password
  // targets the old field, and a mismatched confirmation targets the confirm field.
  for (const Refusal& r :
       {Refusal{"wrong", "new", "Password is not correct!", CDlgSystemPassword::IDC_OLD},
        Refusal{"old", "other", "The passwords do not match", CDlgSystemPassword::IDC_CONFIRM}}) {
    SCOPED_TRACE(r.szText);
    fill(r.szOld, "new", r.szConfirm);
    dialog.OnBtnOk();
    EXPECT_EQ(CBalloonTip::Instance().Text(), r.szText);
    EXPECT_EQ(CBalloonTip::Instance().Target(), GetDlgItem(&dialog, r.nCtrlId));
    EXPECT_TRUE(Received(CODE_CHANGE_PASSWORD).empty());
  }

  // The camera refuses: the old password stays stored.
  fill("old", "new", "new");
  dialog.OnBtnOk();
  // Both passwords go as fixed PASSWORD_BYTES fields, zero-filled after the typed letters.
  std::array<uint8_t, PASSWORD_BYTES> oldField{'o', 'l', 'd'}, newField{'n', 'e', 'w'};
  const CmdBody body = BuildPasswordChangeBody(oldField, newField);
  EXPECT_EQ(Received(CODE_CHANGE_PASSWORD), std::vector<std::string>{std::string(body.begin(), body.end())});
  const auto answer = [&](uint8_t byResult) {
    // The reply uses code 0x86, and its fourth body byte is the result: 1 is a refusal and 0 an
    // acceptance.
    const std::string datagram = dmtest::Datagram(0x86, CAMERA_ID, {0, 0, 0, byResult});
    m_app->EngCmd().DispatchDatagram({reinterpret_cast<const uint8_t*>(datagram.data()), datagram.size()},
                                     dmtest::CAMERA_IP, CEngCmd::PLAIN_UNICAST_PORT, false, false, 0);
  };
  answer(1);
  // After a refusal the stored password stays "old" and the dialog stays open for another try.
  EXPECT_EQ(dialog.Change().GetOutcome(), CPasswordChange::Outcome::Refused);
  EXPECT_STREQ(reinterpret_cast<const char*>(device.stPasswordInfo.pszInputPassword), "old");
  EXPECT_TRUE(dialog.isVisible());

  // It takes it: stored, and the dialog closes.
  dialog.OnBtnOk();
  // Pressing OK again sends exactly one new request.
  EXPECT_EQ(Received(CODE_CHANGE_PASSWORD).size(), 1u);
  answer(0);
  EXPECT_EQ(dialog.Change().GetOutcome(), CPasswordChange::Outcome::Accepted);
  EXPECT_STREQ(reinterpret_cast<const char*>(device.stPasswordInfo.pszInputPassword), "new");
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
  // The secrets do not stay in the edits.
  EXPECT_TRUE(Item<CSkinEdit>(dialog, CDlgSystemPassword::IDC_OLD).text().isEmpty());
}

TEST_F(ConfigWindowTest, ClockDialogSendsTheShownTime) {
  DeviceInfo& device = PeerCamera();
  Received(CODE_VIEWER);
  CDlgSystemNTP dialog(m_main.get(), Devices(), m_app->EngCmd(), CameraKey::Of(device));
  dialog.show();
  dialog.ShowTime(QDateTime(QDate(2026, 12, 14), QTime(10, 37, 46)));
  dialog.OnBtnSet();
  const std::vector<std::string> sent = Received(CODE_VIEWER);
  ASSERT_EQ(sent.size(), 1u);
  // Worked example: 10:37:46 packs as 0x00 0x10 0x37 0x46. The year 2026 becomes 26, giving 0x00
  // 0x26 0x12 0x14 with month and day, so each decimal field reads as hex digits.
  EXPECT_EQ(sent[0], Body(ViewerSetClock({2026, 12, 14, 10, 37, 46})));
  // The BCD words (bytes 0-2: seconds, minutes, hours; day, month, year - 2000), sent high byte first.
  EXPECT_NE(sent[0].find(std::string("\x00\x10\x37\x46\x00\x26\x12\x14", 8)), std::string::npos);
  EXPECT_EQ(CBalloonTip::Instance().Text(), "OK");
}

TEST_F(ConfigWindowTest, DomeDialogFillsFromTheFirstAnswerAndSendsOnlyCheckedValues) {
  DeviceInfo& device = PeerCamera();
  Received(CODE_DOME);
  CDlgSystemDome dialog(m_main.get(), Devices(), m_loop, m_app->EngCmd(), CameraKey::Of(device));
  dialog.show();
  // Operation 1 asks; the body is operation, address, baud rate (high byte first).
  EXPECT_EQ(Received(CODE_DOME), std::vector<std::string>{std::string("\x01\x00\x00\x00", 4)});
  // An answer for a different id leaves the address unfilled and no baud rate selected.
  dialog.OnDomeAnswer(CAMERA_ID + 1, DomeInfo{5, 4800});  // another camera's
  EXPECT_NE(dialog.Address().text(), "5");
  EXPECT_EQ(dialog.Baud().GetCurSel(), -1);
  // Only the first matching answer fills the dialog. Address 0 shows as "Default", and the later
  // 7/300 answer changes nothing.
  dialog.OnDomeAnswer(CAMERA_ID, DomeInfo{0, 9600});
  dialog.OnDomeAnswer(CAMERA_ID, DomeInfo{7, 300});  // a later answer
  EXPECT_EQ(dialog.Address().text(), "Default");
  EXPECT_EQ(dialog.Baud().currentText(), "9600");

  struct Refusal {
    const char* szAddress;
    int nBaudIndex;
    const char* szText;
    int nCtrlId;
  };
  // An address of 33 is out of the 0 to 32 range, an empty address is invalid, and baud index -1
  // means no rate chosen. Each shows its balloon on the field at fault and sends nothing.
  const Refusal refusals[] = {
      {"33", 5, "The port range is from 0 to 32!", CDlgSystemDome::IDC_ADDRESS},
      {"", 5, "Invalid value!", CDlgSystemDome::IDC_ADDRESS},
      {"5", -1, "Please select baudrate!", CDlgSystemDome::IDC_BAUD},
  };
  for (const Refusal& r : refusals) {
    SCOPED_TRACE(r.szText);
    dialog.Address().setText(r.szAddress);
    dialog.Baud().SetCurSel(r.nBaudIndex);
    dialog.OnBtnOk();
    EXPECT_EQ(CBalloonTip::Instance().Text(), r.szText);
    EXPECT_EQ(CBalloonTip::Instance().Target(), GetDlgItem(&dialog, r.nCtrlId));
    EXPECT_TRUE(Received(CODE_DOME).empty());
  }
  // "Default" is address 0.
  dialog.Address().setText("Default");
  dialog.Baud().SetCurSel(5);
  dialog.OnBtnOk();
  // Operation 2 sets the values, and "Default" goes as address 0. Baud row 5 is 9600 = 0x2580,
  // sent high byte first as 0x25 0x80.
  EXPECT_EQ(Received(CODE_DOME), std::vector<std::string>{std::string("\x02\x00\x25\x80", 4)});
  EXPECT_EQ(dialog.result(), QDialog::Accepted);
}

TEST_F(ConfigWindowTest, SettingsTabOpensTheConfigurationWindow) {
  std::vector<QString> opened;
  // The runner replaces the modal run: it records the dialog's class and returns Rejected at once,
  // so the test never blocks. Exactly one dialog, the configuration pane, must open, with no
  // message boxes.
  m_main->SetDialogRunner([&](QDialog& dialog) {
    opened.push_back(dialog.metaObject()->className());
    return static_cast<int>(QDialog::Rejected);
  });
  m_main->OnTabSetConfig();
  EXPECT_EQ(opened, std::vector<QString>{"CDlgCamConfigPane"});
  EXPECT_TRUE(m_messages.empty());
}
}  // namespace
}  // namespace uitest
