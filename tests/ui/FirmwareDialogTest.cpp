// The firmware-update dialog over a real firmware update on the application context: the lists and
// the four moves with their refusals (password prompt, downloading camera), the image path and its
// version, the rows while cameras answer, and the controls locked while an update runs.
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <cstring>
#include <fstream>

#include "EngOffCmdTestSupport.h"
#include "MainWindowFixture.h"
#include "device/PasswordInfo.h"
#include "firmware/FirmwareUpdate.h"
#include "lang/TextFormat.h"
#include "lang/TextIds.h"
#include "protocol/EngOffCmd.h"
#include "ui/DlgPassword.h"
#include "ui/UiText.h"
#include "ui/main/DlgFirmwareUpdate.h"
#include "ui/skin/BalloonTip.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/SkinEdit.h"
#include "ui/skin/SkinLabel.h"
#include "ui/skin/SkinListCtrl.h"

namespace uitest {
namespace {
using offtest::Bytes;
using offtest::Wire;
using Dlg = CDlgFirmwareUpdate;

// Porch is the fixture's preselected camera; the others are added in SetUp.
constexpr uint32_t PORCH_ID = 0x01020304, ATTIC_ID = 0x31, BARN_ID = 0x32, SHED_ID = 0x33;
// These controls are enabled only while no update runs, and locked while one does.
constexpr int kIdleOnly[] = {Dlg::IDC_BROWSE,        Dlg::IDC_MOVE_ONE,      Dlg::IDC_MOVE_ALL,
                             Dlg::IDC_MOVE_BACK_ONE, Dlg::IDC_MOVE_BACK_ALL, Dlg::IDC_UPDATE,
                             Dlg::IDC_EXIT};

// Answers the password prompt once it runs modally over the open windows.
class CPromptAnswer {
 public:
  // The prompt runs modally inside the button's click, so it cannot be answered after the click
  // returns. Instead a timer polls every 10 ms for a password dialog as the active modal widget,
  // then stops, marks itself answered and runs the action. If no prompt ever appears, Answered
  // stays false.
  explicit CPromptAnswer(std::function<void(CDlgPassword&)> fnAction) : m_fnAction(std::move(fnAction)) {
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      if (auto* pPrompt = qobject_cast<CDlgPassword*>(QApplication::activeModalWidget())) {
        m_timer.stop();
        m_bAnswered = true;
        m_fnAction(*pPrompt);
      }
    });
    m_timer.start();
  }
  bool Answered() const { return m_bAnswered; }

 private:
  std::function<void(CDlgPassword&)> m_fnAction;
  QTimer m_timer;
  bool m_bAnswered = false;
};

// Only the first column is read, one entry per row in list order.
std::vector<std::string> Rows(const CSkinListCtrl& list) {
  std::vector<std::string> rows;
  for (int n = 0; n < list.RowCount(); ++n) rows.push_back(list.CellText(n, 0).toStdString());
  return rows;
}

class FirmwareDialogTest : public MainWindowTest {
 protected:
  // Four cameras get versions: Porch, Barn and Shed directly, and Attic only after a discovery
  // answer that proves a password. The firmware model is then built with the test's download list,
  // and the dialog over it.
  void SetUp() override {
    MainWindowTest::SetUp();
    AddCamera(SelectedCamera(), "V1.0");  // Porch, preselected
    AddCamera(Discover(BARN_ID, u"Barn", "VM-BARN"), "V2.0");
    AddCamera(Discover(SHED_ID, u"Shed", "VM-SHED"), "V3.0");
    // Attic has a password, as a camera's discovery answer proves it.
    CameraItem item;
    item.dwDVIPID = ATTIC_ID;
    item.szName = u"Attic";
    item.dwIP = 0x7F000015;
    std::strncpy(item.szSerial, "VM-ATTIC", sizeof item.szSerial);
    item.bAnsweredByUnicast = 1;
    // The tick is taken from the test loop, so the unicast answer is fresh at discovery time.
    item.dwLastUnicastTick = m_loop.GetTickCount();
    item.ulSequenceId[0] = 0x11223344;
    item.ulSequenceId[1] = 0x55667788;
    // The bytes after "open" are zero; the password typed later must be "open" to match this
    // proof.
    uint8_t password[PASSWORD_BYTES] = {'o', 'p', 'e', 'n'};
    // The proof over the sequence ids and the password is written into the item's encrypted source
    // id.
    ComputePasswordProof(reinterpret_cast<const uint8_t*>(item.ulSequenceId), password, false,
                         item.pszEncryptedSourceId);
    // The discovery event adds Attic to the device list, where the next line looks it up.
    m_app->EngCmd().NotifyEvent<EVT_DISCOVERY>(ATTIC_ID, item);
    AddCamera(*Devices().GetDevice(ATTIC_ID, CAMERA_MASK_TOP_LEVEL), "V4.0");
    m_model.emplace(m_loop, Devices(), m_app->EngOffCmd(), &m_downloads);
    m_dialog.emplace(m_main.get(), *m_model, Devices());
    // Messages are collected into m_messages instead of being shown.
    m_dialog->SetMessageSink([this](const std::u16string& szText) { m_messages.push_back(szText); });
    m_dialog->show();
  }
  void TearDown() override {
    // The dialog is destroyed before the model it was built over.
    m_dialog.reset();
    m_model.reset();
    MainWindowTest::TearDown();
  }
  static void AddCamera(DeviceInfo& device, const char* pszVersion) {
    device.SetVersion(pszVersion, std::strlen(pszVersion));
  }
  std::string Image(size_t nBytes) {
    // Every byte is 0x5a, except that images of 32 bytes or more carry "V9.8.7" and a terminator
    // at offset 16.
    std::string bytes(nBytes, '\x5a');
    if (nBytes >= 32) std::memcpy(bytes.data() + 16, "V9.8.7\0", 7);
    // The file is named after its size, so each size gets its own file in the config directory.
    const std::string szPath = (m_configDir / ("image" + std::to_string(nBytes) + ".img")).string();
    std::ofstream(szPath, std::ios::binary) << bytes;
    return szPath;
  }
  void Browse(const std::string& szPath) {
    // An empty path makes the chooser act as if cancelled.
    m_dialog->SetImageChooser([&] { return QString::fromStdString(szPath); });
    m_dialog->Button(Dlg::IDC_BROWSE).click();
  }
  // The camera's answer to the firmware transfer, as it comes off the network.
  void Answer(uint8_t byCode, const char* pszSerial, const Bytes& fields) {
    // The serial is zero-padded to the fixed field size.
    Bytes serial(FIRMWARE_SERIAL_BYTES, 0);
    std::memcpy(serial.data(), pszSerial, std::strlen(pszSerial));
    const Bytes body = Wire().Raw(serial).Raw(fields).b;
    // The header is 1 + 1 + 2 + 2 + 10 = 16 bytes, which is why the length field is 16 plus the
    // body.
    const Bytes packet =
        Wire().U8s({0x80, byCode}).U16(0).U16(uint16_t(16 + body.size())).Fill(0, 10).Raw(body).b;
    // The datagram goes through the same dispatch as one received from the network, from a
    // loopback address and port 8001.
    m_app->EngOffCmd().DispatchDatagram(packet, 0x7F000014, 8001);
  }
  void ExpectControlsEnabled(bool bEnabled) {
    for (int nId : kIdleOnly) EXPECT_EQ(m_dialog->Button(nId).isEnabled(), bEnabled) << nId;
  }
  void SelectRow(CSkinListCtrl& list, const std::string& szRow) {
    const std::vector<std::string> rows = Rows(list);
    const auto it = std::find(rows.begin(), rows.end(), szRow);
    // ASSERT fails the test here when the row is not in the list.
    ASSERT_NE(it, rows.end()) << szRow;
    list.SetCurrentRow(int(it - rows.begin()));
  }

  std::optional<CFirmwareUpdate> m_model;
  std::optional<CDlgFirmwareUpdate> m_dialog;
};

TEST_F(FirmwareDialogTest, MovesFollowTheButtonsWithTheirRefusals) {
  // Shed counts as downloading once the model is opened.
  m_downloads.downloading = {SHED_ID};
  m_model->Open();  // Shed downloads from now on
  EXPECT_EQ(Rows(m_dialog->UnselectedList()),
            (std::vector<std::string>{"Attic (V4.0)", "Barn (V2.0)", "Shed (V3.0)"}));
  EXPECT_EQ(Rows(m_dialog->ToUpdateList()), std::vector<std::string>{"Porch (V1.0)"});

  enum class Prompt { None, Cancel, Right };
  struct Case {
    const char* szName;
    int nButton;
    const char* szRow;  // made current first, in its list
    Prompt enPrompt;
    std::vector<std::string> unselected, toUpdate;
    bool bBalloon;
    std::vector<std::u16string> messages;
  };
  // Moving all names each downloading camera in a message, while a single move shows a balloon
  // instead.
  const std::u16string szShedDownloads = FormatText(IDS_STOPDOWNLOAD_UPDATE_ONE, u"Shed");
  // Cases run in order, each on the lists left by the one before. Attic needs the password, Shed
  // is downloading and never moves, and moved-back rows are appended to the unselected list.
  const Case cases[] = {
      {"downloading camera stays",
       Dlg::IDC_MOVE_ONE,
       "Shed (V3.0)",
       Prompt::None,
       {"Attic (V4.0)", "Barn (V2.0)", "Shed (V3.0)"},
       {"Porch (V1.0)"},
       true,
       {}},
      {"password prompt cancelled",
       Dlg::IDC_MOVE_ONE,
       "Attic (V4.0)",
       Prompt::Cancel,
       {"Attic (V4.0)", "Barn (V2.0)", "Shed (V3.0)"},
       {"Porch (V1.0)"},
       false,
       {}},
      {"one moved",
       Dlg::IDC_MOVE_ONE,
       "Barn (V2.0)",
       Prompt::None,
       {"Attic (V4.0)", "Shed (V3.0)"},
       {"Porch (V1.0)", "Barn (V2.0)"},
       false,
       {}},
      {"one moved back",
       Dlg::IDC_MOVE_BACK_ONE,
       "Porch (V1.0)",
       Prompt::None,
       {"Attic (V4.0)", "Shed (V3.0)", "Porch (V1.0)"},
       {"Barn (V2.0)"},
       false,
       {}},
      {"all: the prompt cancelled, the downloading one named",
       Dlg::IDC_MOVE_ALL,
       nullptr,
       Prompt::Cancel,
       {"Attic (V4.0)", "Shed (V3.0)"},
       {"Barn (V2.0)", "Porch (V1.0)"},
       false,
       {szShedDownloads}},
      {"all back",
       Dlg::IDC_MOVE_BACK_ALL,
       nullptr,
       Prompt::None,
       {"Attic (V4.0)", "Shed (V3.0)", "Barn (V2.0)", "Porch (V1.0)"},
       {},
       false,
       {}},
      {"all: the password given",
       Dlg::IDC_MOVE_ALL,
       nullptr,
       Prompt::Right,
       {"Shed (V3.0)"},
       {"Attic (V4.0)", "Barn (V2.0)", "Porch (V1.0)"},
       false,
       {szShedDownloads}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    m_messages.clear();
    CBalloonTip::Instance().Close();
    if (c.szRow != nullptr) {
      const bool bBack = c.nButton == Dlg::IDC_MOVE_BACK_ONE;
      // Moving back selects in the to-update list, every other single move in the unselected one.
      SelectRow(bBack ? m_dialog->ToUpdateList() : m_dialog->UnselectedList(), c.szRow);
    }
    CPromptAnswer answer([&](CDlgPassword& prompt) {
      // Any case other than Right rejects the prompt; for None the prompt never appears.
      if (c.enPrompt != Prompt::Right) return prompt.reject();
      prompt.PasswordEdit()->setText("open");
      prompt.OkButton()->click();
    });
    m_dialog->Button(c.nButton).click();
    // Only moves that reach Attic open the prompt.
    EXPECT_EQ(answer.Answered(), c.enPrompt != Prompt::None);
    EXPECT_EQ(Rows(m_dialog->UnselectedList()), c.unselected);
    EXPECT_EQ(Rows(m_dialog->ToUpdateList()), c.toUpdate);
    EXPECT_EQ(m_messages, c.messages);
    // The balloon counts only when open on Move One with the downloading text, so a stale or other
    // balloon does not match.
    const bool bBalloonAtMove = CBalloonTip::Instance().IsOpen() &&
                                CBalloonTip::Instance().Target() == &m_dialog->Button(Dlg::IDC_MOVE_ONE) &&
                                CBalloonTip::Instance().Text() == UiText(IDS_STOPDOWNLOAD_UPDATE);
    EXPECT_EQ(bBalloonAtMove, c.bBalloon);
  }
  // A double click moves the row it is on.
  m_dialog->ToUpdateList().DoubleClickRow(0);
  EXPECT_EQ(Rows(m_dialog->UnselectedList()), (std::vector<std::string>{"Shed (V3.0)", "Attic (V4.0)"}));
}

TEST_F(FirmwareDialogTest, BrowseShowsThePathAndTheImageVersion) {
  EXPECT_TRUE(m_dialog->PathEdit().isReadOnly());
  EXPECT_EQ(m_dialog->VersionLabel().Text(), "");  // nothing chosen yet
  struct Case {
    size_t nBytes;
    QString szVersion;
  };
  for (const Case& c :
       {Case{4000, UiText(IDS_ST_VERSIONINDIR) + "V9.8.7"}, Case{31, UiText(IDS_ST_NOTFINDVERSIONINDIR)}}) {
    SCOPED_TRACE(c.nBytes);
    const std::string szPath = Image(c.nBytes);
    Browse(szPath);
    EXPECT_EQ(m_dialog->PathEdit().text().toStdString(), szPath);
    EXPECT_EQ(m_dialog->VersionLabel().Text(), c.szVersion);
  }
  // Cancelling the chooser keeps the image.
  const QString szBefore = m_dialog->PathEdit().text();
  // The empty path acts as a cancelled chooser.
  Browse("");
  EXPECT_EQ(m_dialog->PathEdit().text(), szBefore);
}

// Porch is sent an image of three blocks and writes it; Barn fails while erasing and is offered
// again. Until both are done the controls are locked and the dialog does not close.
TEST_F(FirmwareDialogTest, RowsFollowTheAnswersAndTheDialogIsLockedWhileCamerasUpdate) {
  // Barn joins Porch in the to-update list.
  SelectRow(m_dialog->UnselectedList(), "Barn (V2.0)");
  m_dialog->OnMoveOne();
  Browse(Image(2500));
  // Enter alone leaves every control enabled, so no update has started.
  QTest::keyClick(&*m_dialog, Qt::Key_Return);  // Enter alone starts nothing
  ExpectControlsEnabled(true);
  m_dialog->Button(Dlg::IDC_UPDATE).click();
  ExpectControlsEnabled(false);
  // While locked, Exit, reject, close and Escape all leave the dialog open.
  m_dialog->Button(Dlg::IDC_EXIT).click();
  m_dialog->reject();  // Escape
  m_dialog->close();   // the close box and the window manager
  QTest::keyClick(&*m_dialog, Qt::Key_Escape);
  EXPECT_TRUE(m_dialog->isVisible());

  struct Step {
    uint8_t byCode;
    const char* pszSerial;
    Bytes fields;
    std::vector<std::string> rows;
  };
  // Each answer changes one camera's row. Porch's serial is VM0012345. A block acknowledgement of
  // 5 is out of range and leaves the row as it was, and acknowledging index 2, one past the last
  // block, moves it to writing.
  const Step steps[] = {
      {0xb6, "VM0012345", {0}, {"Porch (Updating image 0%)", "Barn (V2.0)"}},
      {0xb6, "VM-BARN", {0}, {"Porch (Updating image 0%)", "Barn (Updating image 0%)"}},
      // 2500 bytes: the last block index is 1, so the first acknowledgement is 100%.
      {0xb7, "VM0012345", Wire().U32(0).b, {"Porch (Updating image 100%)", "Barn (Updating image 0%)"}},
      {0xb7, "VM0012345", Wire().U32(5).b, {"Porch (Updating image 100%)", "Barn (Updating image 0%)"}},
      {0xb7, "VM0012345", Wire().U32(1).b, {"Porch (Updating image 100%)", "Barn (Updating image 0%)"}},
      {0xb7, "VM0012345", Wire().U32(2).b, {"Porch (Writing 0%)", "Barn (Updating image 0%)"}},
      {0xb8, "VM0012345", {2, 0, 40, 0}, {"Porch (Writing 40%)", "Barn (Updating image 0%)"}},
      {0xb8, "VM0012345", {3, 1, 100, 0}, {"Porch (Write finished, reboot.)", "Barn (Updating image 0%)"}},
      {0xb7, "VM-BARN", Wire().U32(0).b, {"Porch (Write finished, reboot.)", "Barn (Updating image 100%)"}},
      {0xb7, "VM-BARN", Wire().U32(1).b, {"Porch (Write finished, reboot.)", "Barn (Updating image 100%)"}},
      {0xb7, "VM-BARN", Wire().U32(2).b, {"Porch (Write finished, reboot.)", "Barn (Writing 0%)"}},
      {0xb8, "VM-BARN", {2, 1, 30, 1}, {"Porch (Write finished, reboot.)", "Barn (Erasing failed, reboot.)"}},
  };
  for (size_t n = 0; n < std::size(steps); ++n) {
    SCOPED_TRACE(n);
    const Step& s = steps[n];
    Answer(s.byCode, s.pszSerial, s.fields);
    EXPECT_EQ(Rows(m_dialog->ToUpdateList()), s.rows);
    // The controls stay locked until the last step, when both cameras have ended.
    ExpectControlsEnabled(n + 1 == std::size(steps));
  }
  // The finished camera is listed as such; the failed one keeps its version and goes again.
  m_dialog->Button(Dlg::IDC_MOVE_BACK_ALL).click();
  CPromptAnswer cancelAttic([](CDlgPassword& prompt) { prompt.reject(); });
  m_dialog->Button(Dlg::IDC_MOVE_ALL).click();
  // Porch keeps its finished state in the row, while Barn, which failed, shows its version again.
  EXPECT_EQ(Rows(m_dialog->ToUpdateList()),
            (std::vector<std::string>{"Shed (V3.0)", "Porch (Finished)", "Barn (V2.0)"}));
  m_dialog->Button(Dlg::IDC_UPDATE).click();
  Answer(0xb6, "VM-BARN", {0});
  EXPECT_EQ(Rows(m_dialog->ToUpdateList()),
            (std::vector<std::string>{"Shed (V3.0)", "Porch (Finished)", "Barn (Updating image 0%)"}));
  ExpectControlsEnabled(false);
  // A camera gone quiet ends the update after its limit; then Exit closes.
  m_loop.Advance(CFirmwareUpdate::NO_PROGRESS_LIMIT_MS + CFirmwareUpdate::WRITE_RETRY_MS);
  EXPECT_EQ(Rows(m_dialog->ToUpdateList()),
            (std::vector<std::string>{"Shed (Camera doesn't response)", "Porch (Finished)",
                                      "Barn (Camera doesn't response)"}));
  ExpectControlsEnabled(true);
  m_dialog->Button(Dlg::IDC_EXIT).click();
  EXPECT_FALSE(m_dialog->isVisible());
}

// The main window hands the dialog the image chosen last in this run.
TEST_F(MainWindowTest, FirmwareDialogOpensWithTheImageChosenLastInTheRun) {
  // This makes sure a camera exists, so the update tab opens the dialog.
  SelectedCamera();
  const std::string szImage = (m_configDir / "last.img").string();
  std::ofstream(szImage) << std::string(64, 'x');
  std::vector<QString> shownPaths;
  // The runner replaces the modal run. It records the path each new dialog starts with, browses to
  // the image and rejects.
  m_main->SetDialogRunner([&](QDialog& dialog) {
    auto& firmware = dynamic_cast<CDlgFirmwareUpdate&>(dialog);
    shownPaths.push_back(firmware.PathEdit().text());
    firmware.SetImageChooser([&] { return QString::fromStdString(szImage); });
    firmware.OnBrowse();
    return static_cast<int>(QDialog::Rejected);
  });
  m_main->OnTabUpdateCam();
  m_main->OnTabUpdateCam();
  // The first dialog starts empty and the second starts with the image chosen in the first, so the
  // choice outlives the dialog.
  EXPECT_EQ(shownPaths, (std::vector<QString>{"", QString::fromStdString(szImage)}));
}
}  // namespace
}  // namespace uitest
