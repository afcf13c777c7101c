// The main window and its panes: the mode tabs show the right panes and tabs; a language switch
// renews the texts of every open window; the information and shortcut panes follow the selected
// camera; camera errors become the right messages.
#include <QClipboard>
#include <QGuiApplication>
#include <QKeyEvent>
#include <algorithm>

#include "MainWindowFixture.h"
#include "device/CameraSelection.h"
#include "lang/TextFormat.h"
#include "lang/TextIds.h"
#include "ui/main/DlgCamInfoPane.h"
#include "ui/main/DlgLanguage.h"
#include "ui/main/DlgRightBottomPane.h"
#include "ui/main/DlgShortcutKeyCamMicSet.h"
#include "ui/main/DlgShortcutKeyPane.h"

namespace uitest {
namespace {

// Looks the text up at the moment of the call, so an expectation built after a switch uses the new
// language.
QString Text(uint32_t dwTextId) { return QString::fromStdU16String(GetText(dwTextId)); }

TEST_F(MainWindowTest, ModeTabsShowTheirPanesAndTabsAndNotifyOnce) {
  CDlgMain& main = *m_main;
  CDlgRightBottomPane& bottom = main.RightBottomPane();
  // The note counts are totals since SetUp, so a count that stays the same across a repeated tab
  // shows that the tab sent no second notification.
  struct Step {
    const char* szName;
    void (CDlgMain::*pfnTab)();
    MainMode enMode;
    bool bConfigTabs;  // the configuration, firmware and download tabs
    bool bCamInfo;
    size_t nLiveNotes, nPlaybackNotes;
  };
  const Step steps[] = {
      {"playback", &CDlgMain::OnTabPlayBack, MODE_PLAY_BACK, false, false, 0, 1},
      {"playback again does nothing", &CDlgMain::OnTabPlayBack, MODE_PLAY_BACK, false, false, 0, 1},
      {"live", &CDlgMain::OnTabReal, MODE_REAL, true, true, 1, 1},
      {"live again does nothing", &CDlgMain::OnTabReal, MODE_REAL, true, true, 1, 1},
  };
  // The window opens in live mode, with the information pane in the bottom area.
  EXPECT_EQ(main.Mode(), MODE_REAL);
  EXPECT_TRUE(bottom.CamInfoPane().isVisible());
  EXPECT_FALSE(bottom.PlaybackPane().isVisible());
  for (const Step& step : steps) {
    SCOPED_TRACE(step.szName);
    (main.*step.pfnTab)();
    EXPECT_EQ(main.Mode(), step.enMode);
    EXPECT_TRUE(main.Tab(TAB_REAL).isVisible());
    EXPECT_TRUE(main.Tab(TAB_PLAY_BACK).isVisible());
    // These three tabs show only in live mode, while the live and playback tabs show in both
    // modes.
    for (int nTab : {TAB_SET_CONFIG, TAB_UPDATE_CAM, TAB_DOWNLOAD_RECORD})
      EXPECT_EQ(main.Tab(nTab).isVisible(), step.bConfigTabs) << nTab;
    EXPECT_EQ(bottom.CamInfoPane().isVisible(), step.bCamInfo);
    EXPECT_EQ(bottom.PlaybackPane().isVisible(), !step.bCamInfo);
    EXPECT_EQ(m_notes.Count(DWORD_NOTIFYID_MODE_REALTIME), step.nLiveNotes);
    EXPECT_EQ(m_notes.Count(DWORD_NOTIFYID_MODE_PLAYBACK), step.nPlaybackNotes);
  }
}

TEST_F(MainWindowTest, ModeChangeEndsTheSelection) {
  SelectedCamera();
  m_main->OnTabPlayBack();
  // Leaving live mode for playback drops the selected camera.
  EXPECT_EQ(Devices().GetSelectedDevice(), nullptr);
}

TEST_F(MainWindowTest, LanguageSwitchRenewsTheTextsOfEveryOpenWindow) {
  SelectedCamera();
  CDlgMain& main = *m_main;
  CDlgCamInfoPane& info = main.RightBottomPane().CamInfoPane();
  CDlgShortcutKeyPane& shortcuts = main.ShortcutKeyPane();
  // Captured in English, since the settings file starts with ID=9.
  const QString szEnglishTab = main.Tab(TAB_REAL).Caption();
  for (uint16_t wLanguage : {0x804, 0x404, 9}) {
    SCOPED_TRACE(wLanguage);
    // The expectations call Text after the switch, so they read the table that was just loaded.
    main.ApplyLanguageChange(wLanguage);
    EXPECT_EQ(GetLanguageTable().GetLanguageId(), wLanguage);
    EXPECT_EQ(main.Tab(TAB_REAL).Caption(), Text(IDS_REALTIME));
    EXPECT_EQ(main.Tab(TAB_DOWNLOAD_RECORD).Caption(), Text(IDS_DOWNLOAD_RECORD));
    EXPECT_EQ(main.TitleButton(BTN_LAN).toolTip(), Text(IDS_LANGUAGE_SELECT));
    EXPECT_EQ(info.Caption(0).Text(), Text(IDS_ST_SERIAL));
    EXPECT_EQ(info.CopyButton().toolTip(), Text(IDS_BTN_COPYSERIAL));
    EXPECT_EQ(shortcuts.ButtonAt(CDlgShortcutKeyPane::BTN_SNAPSHOT).toolTip(), Text(IDS_BTN_SNAP));
    EXPECT_EQ(shortcuts.ButtonAt(CDlgShortcutKeyPane::BTN_CAM_MIC).toolTip(),
              Text(IDS_CAMERA_MICROPHONE_SET));
    // The Chinese tables have their own texts, not the English fallback.
    EXPECT_EQ(main.Tab(TAB_REAL).Caption() == szEnglishTab, wLanguage == 9);
  }
  // Starting from 9, each of the three ids differs from the one before it, so every call sends
  // exactly one notification.
  EXPECT_EQ(m_notes.Count(DWORD_NOTIFYID_LANGUAGE_CHANGED), 3u);
}

TEST_F(MainWindowTest, LanguageDialogIsChangedOnlyForAnotherLanguage) {
  for (int nIndex = 0; nIndex < 3; ++nIndex) {
    SCOPED_TRACE(nIndex);
    // Each pass builds a new dialog, and every pass still expects English to be selected, so
    // choosing an entry and pressing OK leaves the stored language as it was.
    CDlgLanguage dialog(m_main.get(), m_app->Config());
    ASSERT_EQ(dialog.LanguageBox().count(), 3);
    EXPECT_EQ(dialog.LanguageBox().GetCurSel(), 0);  // English is current
    dialog.LanguageBox().SetCurSel(nIndex);
    dialog.OnOK();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // OK accepts every time. IsChanged is true only for an entry other than the current one, while
    // ChosenLanguage reports the chosen entry even when it is unchanged.
    EXPECT_EQ(dialog.IsChanged(), nIndex != 0);
    EXPECT_EQ(dialog.ChosenLanguage(), CDlgLanguage::kLanguageIds[nIndex]);
  }
}

TEST_F(MainWindowTest, InformationPaneShowsTheSelectedCameraAndClearsWithIt) {
  CDlgCamInfoPane& info = m_main->RightBottomPane().CamInfoPane();
  // isVisibleTo judges relative to the pane itself, so the check holds whether or not the pane is
  // on screen.
  EXPECT_FALSE(info.CopyButton().isVisibleTo(&info));
  DeviceInfo& device = SelectedCamera();
  // Right after selection the serial is shown, the version is still empty and the encoding reads
  // main.h264.
  EXPECT_EQ(info.Value(CDlgCamInfoPane::VALUE_DEVICE_ID).Text(), "VM0012345");
  EXPECT_EQ(info.Value(CDlgCamInfoPane::VALUE_VERSION).Text(), "");
  EXPECT_EQ(info.Value(CDlgCamInfoPane::VALUE_ENCODING).Text(), "main.h264");
  EXPECT_TRUE(info.CopyButton().isVisibleTo(&info));

  // 8 is the length of the version text. Each value is marked done before the notification, and
  // the pane answers the notification by re-reading the device.
  device.SetVersion("4.1.0.12", 8);
  device.stQueryDone.bCmdGetVersion = 1;
  device.stRtspReport.byMainVideoFormat = 2;
  device.stQueryDone.bCmdGetRtsp = 1;
  Hub().Notify(DWORD_NOTIFYID_CAMERA_VERSION, &device);
  // With format 2 recorded, the encoding becomes main.h265.
  EXPECT_EQ(info.Value(CDlgCamInfoPane::VALUE_VERSION).Text(), "4.1.0.12");
  EXPECT_EQ(info.Value(CDlgCamInfoPane::VALUE_ENCODING).Text(), "main.h265");

  info.OnBtnCopySerial();
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "VM0012345");

  // Ending the selection empties every value and hides the copy button again.
  Devices().CancelSelectDevice();
  for (auto enValue :
       {CDlgCamInfoPane::VALUE_DEVICE_ID, CDlgCamInfoPane::VALUE_VERSION, CDlgCamInfoPane::VALUE_ENCODING})
    EXPECT_EQ(info.Value(enValue).Text(), "") << enValue;
  EXPECT_FALSE(info.CopyButton().isVisibleTo(&info));
}

TEST_F(MainWindowTest, ShortcutButtonsFollowTheSelection) {
  CDlgShortcutKeyPane& pane = m_main->ShortcutKeyPane();
  using Pane = CDlgShortcutKeyPane;
  // Visibility is judged relative to the pane, so it holds even while the pane itself is hidden.
  const auto visible = [&](Pane::Button enButton) { return pane.ButtonAt(enButton).isVisibleTo(&pane); };
  for (int i = 0; i < Pane::BUTTON_COUNT; ++i) EXPECT_FALSE(visible(Pane::Button(i))) << i;

  DeviceInfo& device = SelectedCamera(1);
  // With live play type 1, every button shows.
  for (int i = 0; i < Pane::BUTTON_COUNT; ++i) EXPECT_TRUE(visible(Pane::Button(i))) << i;
  // Playback keeps only the snapshot.
  Hub().Notify(DWORD_NOTIFYID_CAMERA_SELECT_PLAYBACK, &device);
  EXPECT_TRUE(visible(Pane::BTN_SNAPSHOT));
  for (Pane::Button enButton : {Pane::BTN_PC_SPEAKER, Pane::BTN_CAM_MIC, Pane::BTN_SD_RECORD})
    EXPECT_FALSE(visible(enButton)) << enButton;
  Devices().CancelSelectDevice();
  for (int i = 0; i < Pane::BUTTON_COUNT; ++i) EXPECT_FALSE(visible(Pane::Button(i))) << i;
}

TEST_F(MainWindowTest, SpeakerAndSdButtonsSwitchTheCameraAndTheirPictures) {
  DeviceInfo& device = SelectedCamera();
  CDlgShortcutKeyPane& pane = m_main->ShortcutKeyPane();
  CSkinButton& speaker = pane.ButtonAt(CDlgShortcutKeyPane::BTN_PC_SPEAKER);
  CSkinButton& sd = pane.ButtonAt(CDlgShortcutKeyPane::BTN_SD_RECORD);
  // Taken after selection, so notes sent by the selection itself do not affect the difference.
  const size_t nListenBefore = m_notes.Count(DWORD_NOTIFYID_LISTEN_FROM_CAMERA);

  // Each press flips bListenFromCam and sends LISTEN_FROM_CAMERA once, which gives two more notes
  // after two presses.
  pane.OnBtnPcSpeaker();
  EXPECT_EQ(device.bListenFromCam, 1);
  EXPECT_EQ(speaker.toolTip(), Text(IDS_BTN_PCSPEAKOPEN));
  pane.OnBtnPcSpeaker();
  EXPECT_EQ(device.bListenFromCam, 0);
  EXPECT_EQ(speaker.toolTip(), Text(IDS_BTN_PCSPEAKCLOSE));
  EXPECT_EQ(m_notes.Count(DWORD_NOTIFYID_LISTEN_FROM_CAMERA), nListenBefore + 2);

  // Forced to 0 so the first press starts recording. Going from 0 to 1 shows the one-frame Stop
  // strip, and going from 1 to 0 shows the two-frame strip.
  device.RecordFlag = 0;
  pane.OnBtnSdRecord();
  EXPECT_EQ(device.RecordFlag, 1);
  EXPECT_EQ(sd.Strip().FrameCount(), 1);  // the one-frame Stop picture
  EXPECT_EQ(sd.toolTip(), Text(IDS_BTN_SD_REC_STOP));
  pane.OnBtnSdRecord();
  EXPECT_EQ(device.RecordFlag, 0);
  EXPECT_EQ(sd.Strip().FrameCount(), 2);
  EXPECT_EQ(sd.toolTip(), Text(IDS_BTN_SD_REC_START));
}

TEST_F(MainWindowTest, MicrophoneDialogCancelPutsTheOpeningVolumeBack) {
  DeviceInfo& device = SelectedCamera();
  device.stMicrophoneInfo.bVolMicrophone = 30;
  struct Case {
    const char* szName;
    bool bOk;
    uint8_t byAfter;
  };
  for (const Case& c : {Case{"ok keeps", true, 100}, Case{"cancel restores", false, 30}}) {
    SCOPED_TRACE(c.szName);
    // Reset in every case, because the "ok keeps" case leaves the volume at 100.
    device.stMicrophoneInfo.bVolMicrophone = 30;
    CDlgShortcutKeyCamMicSet dialog(m_main.get(), Devices(), Hub(), m_app->EngCmd());
    // The slider opens on the device's volume.
    EXPECT_EQ(dialog.Slider().GetPos(), 30);
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);  // the user moves it to the top
    QCoreApplication::sendEvent(&dialog.Slider(), &end);
    // The slider writes to the device while it moves, before either OK or Cancel.
    EXPECT_EQ(device.stMicrophoneInfo.bVolMicrophone, 100);
    // Accepting keeps 100; rejecting puts back the 30 read when the dialog opened.
    c.bOk ? dialog.accept() : dialog.reject();
    EXPECT_EQ(device.stMicrophoneInfo.bVolMicrophone, c.byAfter);
  }
}

TEST_F(MainWindowTest, VideoStatusErrorsBecomeMessagesWithTheCameraName) {
  DeviceInfo& device = SelectedCamera();
  // A typed password, so the test can see it cleared after the message.
  device.stPasswordInfo.pszInputPassword[0] = 'x';
  // Status 3 leads to the IDS_PLAY_ERROR_PASSWORD message checked below.
  device.dwCameraVideoStatus = 3;
  Hub().Notify(DWORD_NOTIFYID_CAMERA_VIDEO_STATUS_ERROR, &device);
  // The message box waits until the notification has returned to the event loop.
  EXPECT_TRUE(m_messages.empty());
  // Delivers the posted request, which reaches m_messages through the message sink.
  QCoreApplication::sendPostedEvents();
  ASSERT_EQ(m_messages.size(), 1u);
  EXPECT_EQ(m_messages[0], FormatText(IDS_PLAY_ERROR_PASSWORD, u"Porch"));
  EXPECT_NE(m_messages[0].find(u"Porch"), std::u16string::npos);
  // The error also ends the selection and clears the typed password.
  EXPECT_EQ(Devices().GetSelectedDevice(), nullptr);
  EXPECT_EQ(device.stPasswordInfo.pszInputPassword[0], 0);

  // Not the selected camera any more: a live-only status shows nothing.
  device.dwCameraVideoStatus = 1;
  // The first error deselected this camera, so status 1 now adds no message.
  Hub().Notify(DWORD_NOTIFYID_CAMERA_VIDEO_STATUS_ERROR, &device);
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(m_messages.size(), 1u);
}

TEST_F(MainWindowTest, TabsWithoutCamerasSayWhy) {
  // No camera was discovered, so each tab refuses with its own message, and the messages come in
  // call order.
  m_main->OnTabUpdateCam();
  m_main->OnTabDownloadRecord();
  EXPECT_EQ(m_messages,
            (std::vector<std::u16string>{GetText(IDS_NO_UPDATE_CAMERA), GetText(IDS_NOCAMERA_FORDOWNLOAD)}));
}
}  // namespace
}  // namespace uitest

namespace uitest {
namespace {
TEST_F(MainWindowTest, CloseEndsTheSelectionAndTheWindow) {
  SelectedCamera();
  bool bFinished = false;
  // finished fires as the dialog closes.
  QObject::connect(m_main.get(), &QDialog::finished, [&] { bFinished = true; });
  m_main->close();  // the window manager's close asks like the Close button
  EXPECT_TRUE(bFinished);
  EXPECT_FALSE(m_main->isVisible());
  EXPECT_EQ(Devices().GetSelectedDevice(), nullptr);
}
}  // namespace
}  // namespace uitest

namespace uitest {
namespace {
TEST_F(MainWindowTest, CloseWhileDownloadingSaysSoAndStaysOpen) {
  DeviceInfo& device = SelectedCamera();
  // Marks the selected camera as downloading, so HasDownloading is true.
  m_downloads.downloading = {device.dwDVIPID};
  // The close is refused: there is one message, the window stays shown and the selection is kept.
  m_main->close();
  EXPECT_TRUE(m_main->isVisible());
  EXPECT_EQ(m_messages, std::vector<std::u16string>{GetText(IDS_STOPDOWNLOAD_CLOSEAPP)});
  EXPECT_EQ(Devices().GetSelectedDevice(), &device);
}

TEST_F(MainWindowTest, DownloadingCameraGoingAwayOrLosingItsCardEndsItsDownload) {
  struct Case {
    const char* szName;
    uint32_t dwNotifyID;
    bool bHasSD;
    uint32_t dwTextId;
  };
  // Only the card case clears bHasSD. Each notification must cancel the camera's download and show
  // its message with the camera's name.
  const Case cases[] = {
      {"offline", DWORD_NOTIFYID_CAMERA_EXIST_OFFLINE, true, IDS_MSG_CAMERANOTONLINE},
      {"card removed", DWORD_NOTIFYID_CAMERA_LIST_INFO, false, IDS_DOWNLOAD_NOSDCARD},
      {"finished", DWORD_NOTIFYID_RECORD_DOWNLOAD_FINISH, true, IDS_MSG_DOWNLOADCAMERASUC},
  };
  // Discovered but not selected.
  DeviceInfo& device = Discover(0x0A0B0C0D, u"Yard", "VM0099");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    // Reset for each case, so each expectation sees only that case's effects.
    m_messages.clear();
    m_downloads.cancelled.clear();
    m_downloads.downloading = {device.dwDVIPID};
    device.bHasSD = c.bHasSD ? 1 : 0;
    Hub().Notify(c.dwNotifyID, &device);
    // The messages are posted, so they appear only after this call.
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(m_messages, std::vector<std::u16string>{FormatText(c.dwTextId, u"Yard")});
    EXPECT_EQ(m_downloads.cancelled, std::vector<uint32_t>{device.dwDVIPID});
  }
  // Not downloading: a camera going away or without a card is no news.
  m_messages.clear();
  // With no active download, the same notification shows nothing.
  m_downloads.downloading.clear();
  Hub().Notify(DWORD_NOTIFYID_CAMERA_LIST_INFO, &device);
  QCoreApplication::sendPostedEvents();
  EXPECT_TRUE(m_messages.empty());
}
}  // namespace
}  // namespace uitest
