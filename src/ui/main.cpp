// velmora: the desktop program.
#include <QApplication>
#include <QIcon>
#include <cstdio>
#include <memory>

#include "app/AppContext.h"
#include "app/CameraTarget.h"
#include "app/LanguageSwitch.h"
#include "config/ConfigFileManager.h"
#include "device/DeviceManager.h"
#include "firmware/FirmwareUpdate.h"
#include "platform/TextConv.h"
#include "record/DownloadRecordManager.h"
#include "record/PlaybackModel.h"
#include "ui/DlgDeviceListPane.h"
#include "ui/DlgRealplayCamList.h"
#include "ui/DlgVlcVideoPane.h"
#include "ui/QtEventLoop.h"
#include "ui/UiText.h"
#include "ui/VelmoraOptions.h"
#include "ui/main/CameraAutoSelect.h"
#include "ui/main/DlgCamInfoPane.h"
#include "ui/main/DlgDownloadRecord.h"
#include "ui/main/DlgMain.h"
#include "ui/main/DlgNetworkAdapter.h"
#include "ui/main/DlgRightBottomPane.h"
#include "ui/main/DlgShortcutKeyPane.h"
#include "ui/main/NotifyCatchAll.h"
#include "ui/main/ScreenshotTour.h"
#include "ui/skin/DlgMessageBox.h"

namespace {
// These are the process exit codes: 0 after a normal close, 1 when startup fails, 2 for bad
// options, and 3 when another instance is already running.
constexpr int EXIT_OK = 0;
constexpr int EXIT_STARTUP_FAILED = 1;
constexpr int EXIT_USAGE = 2;
constexpr int EXIT_ALREADY_RUNNING = 3;

// Several interfaces and a stored choice that no longer fits: the user picks one (0 when cancelled).
int ChooseNetworkCard(const std::vector<uint32_t>& addresses, int) {
  // The second argument is ignored. A cancelled dialog returns index 0.
  CDlgNetworkAdapter dialog(nullptr, GetConfigFileManager(), addresses);
  return dialog.exec() == QDialog::Accepted ? dialog.ChosenIndex() : 0;
}

// The error goes both to stderr and to a message box, so it is seen with or without a terminal.
void ShowStartupError(const std::u16string& szText) {
  std::fprintf(stderr, "velmora: %s\n", Utf16ToUtf8(szText).c_str());
  CDlgMessageBox::Show(nullptr, ToQString(szText));
}
}  // namespace

int main(int argc, char** argv) {
  std::string szError;
  // The options are parsed before QApplication is created, so a usage error exits without starting
  // the GUI application.
  std::optional<VelmoraOptions> options = ParseVelmoraOptions(argc, argv, szError);
  if (!options) {
    // The error text is optional, and the usage text is printed in every failure case.
    if (!szError.empty()) std::fprintf(stderr, "velmora: %s\n", szError.c_str());
    std::fputs(VELMORA_USAGE, stderr);
    return EXIT_USAGE;
  }
  QApplication application(argc, argv);
  QApplication::setApplicationName("velmora");
  QApplication::setWindowIcon(QIcon(":/velmora/velmora.svg"));
  CQtEventLoop loop;
  CAppContext app(loop);
  // The network-card chooser is set before Start, so startup can ask the user when it needs to.
  options->startup.fnChooseNetworkCard = ChooseNetworkCard;
  switch (app.Start(options->startup)) {
    // An already running instance exits silently; only a real failure shows its text.
    case StartupResult::AlreadyRunning:
      return EXIT_ALREADY_RUNNING;
    case StartupResult::Failed:
      ShowStartupError(app.ErrorText());
      return EXIT_STARTUP_FAILED;
    case StartupResult::Started:
      break;
  }
  // A language id of 0 keeps the current language.
  if (options->wLanguageId != 0) SwitchLanguage(options->wLanguageId);

  CNotifyCatchAll catchAll(app.NotifyManager());
  CPlaybackModel playback(app.Loop(), app.DeviceManager(), app.MSCmd(), app.NotifyManager());
  // These two pointers are filled only when CDlgMain calls the pane factories during its
  // construction. The lines after it use them as non-null.
  CDlgVlcVideoPane* pVideoPane = nullptr;
  CDlgDeviceListPane* pDeviceListPane = nullptr;
  CDlgMain main(MainWindowParts{
      app.DeviceManager(), app.NotifyManager(), &app.DownloadRecordManager(),
      [&](QWidget* pParent) -> QWidget* {
        return pDeviceListPane = new CDlgDeviceListPane(app.DeviceManager(), app.NotifyManager(),
                                                        &app.DownloadRecordManager(), pParent);
      },
      [&](QWidget* pParent) -> QWidget* { return pVideoPane = new CDlgVlcVideoPane(app, pParent); },
      &playback,
      [&] {
        // Each call builds a fresh firmware updater, with its no-progress limit taken from the
        // configuration.
        auto pUpdate = std::make_unique<CFirmwareUpdate>(loop, app.DeviceManager(), app.EngOffCmd(),
                                                         &app.DownloadRecordManager());
        pUpdate->SetNoProgressLimit(app.Config().GetFirmwareNoProgressLimit());
        return pUpdate;
      }});
  main.SetDownloadDialogFactory([&app](QWidget* pParent) {
    return std::make_unique<CDlgDownloadRecord>(pParent, app.DeviceManager(), app.NotifyManager(),
                                                app.DownloadRecordManager(), GetConfigFileManager());
  });
  // A video pane that fails to initialise is only reported on stderr; the program still runs.
  if (!pVideoPane->Init()) std::fprintf(stderr, "velmora: %s\n", pVideoPane->InitError().c_str());
  // The shortcut pane's snapshot, health-overlay and talk actions are forwarded to the video pane
  // captured here.
  main.ShortcutKeyPane().SetSnapshotTaker(
      [pVideoPane](const QString& szPath) { return pVideoPane->Snapshot(szPath.toStdString()); });
  main.ShortcutKeyPane().SetHealthOverlaySwitch(
      [pVideoPane](bool bVisible) { pVideoPane->SetHealthOverlayVisible(bVisible); });
  main.ShortcutKeyPane().SetTalkSwitch([pVideoPane](bool bOn) { return pVideoPane->SwitchTalk(bOn); });
  std::unique_ptr<CCameraAutoSelect> pAutoSelect;
  // Automatic camera selection exists only when a camera was named on the command line. When the
  // camera is found, it acts as a double click on that camera's row in the live list.
  if (!options->szCamera.empty()) {
    pAutoSelect = std::make_unique<CCameraAutoSelect>(
        app.DeviceManager(), app.NotifyManager(), CCameraTarget(options->szCamera),
        [pDeviceListPane](DeviceInfo& device) {
          pDeviceListPane->RealplayList()->DoubleClickCamera(device.dwDVIPID);
        });
  }
  // Closing the main dialog, by accept or reject, stops the event loop, so loop.Run returns and
  // main exits with 0.
  QObject::connect(&main, &QDialog::finished, [&loop] { loop.Quit(); });
  main.show();
  if (!options->szScreenshotDir.empty()) {
    // The screenshot tour starts only when a directory was given; its readiness check runs over
    // the screen as it stands.
    StartScreenshotTour(main, QString::fromStdString(options->szScreenshotDir), [&] {
      // With a camera: once its information is in.
      return pAutoSelect == nullptr ||
             !main.RightBottomPane().CamInfoPane().Value(CDlgCamInfoPane::VALUE_VERSION).Text().isEmpty();
    });
  }
  // This blocks until loop.Quit is called; the local objects above are destroyed after it returns.
  loop.Run();
  return EXIT_OK;
}
