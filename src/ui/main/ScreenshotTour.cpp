/*
 * Walks the main window and a fixed list of its dialogs through three languages, handing each
 * shown window to a visitor; StartScreenshotTour's visitor saves each as a PNG under a
 * per-language folder. Each dialog is built on the stack with the application's shared managers,
 * shown, visited and hidden before the next, and the main window's language is switched before
 * each round and restored at the end. The tour starts from a polling timer once the caller's
 * readiness test passes or the wait runs out, and closes the main window after the last grab.
 */
#include "ui/main/ScreenshotTour.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <memory>

#include "app/AppContext.h"
#include "config/ConfigFileManager.h"
#include "device/DeviceManager.h"
#include "device/IDeviceManager.h"
#include "device/NotifyManager.h"
#include "firmware/FirmwareUpdate.h"
#include "lang/LanguageTable.h"
#include "lang/TextIds.h"
#include "log/DebugLog.h"
#include "protocol/EngCmd.h"
#include "record/DownloadRecordManager.h"
#include "ui/DlgPassword.h"
#include "ui/config/DlgCamConfigPane.h"
#include "ui/config/DlgConfigSystem.h"
#include "ui/config/DlgSystemDome.h"
#include "ui/config/DlgSystemNTP.h"
#include "ui/config/DlgSystemPassword.h"
#include "ui/main/DlgAbout.h"
#include "ui/main/DlgCamSetPTZ.h"
#include "ui/main/DlgDownloadRecord.h"
#include "ui/main/DlgFirmwareUpdate.h"
#include "ui/main/DlgLanguage.h"
#include "ui/main/DlgMain.h"
#include "ui/main/DlgNetworkAdapter.h"
#include "ui/main/DlgNotReady.h"
#include "ui/main/DlgPTZPreset.h"
#include "ui/main/DlgPTZScanSchedule.h"
#include "ui/main/DlgShortcutKeyCamMicSet.h"
#include "ui/main/DlgShortcutKeySnapshot.h"
#include "ui/main/DlgSystemRTSP.h"
#include "ui/skin/DlgMessageBox.h"

namespace {
constexpr int POLL_MS = 250;
constexpr qint64 MAX_WAIT_MS = 20000;

struct TourLanguage {
  const char* szFolder;
  uint16_t wId;
};
// Each language id is paired with the folder its files go to; the tour visits them in this order.
constexpr TourLanguage kLanguages[] = {{"en", 9}, {"zh-CN", 0x804}, {"zh-TW", 0x404}};

void Visit(QWidget& window, const TourLanguage& language, const char* szName, const TourVisitor& fnVisit) {
  window.show();
  // Processing pending events lets the shown window lay itself out and paint before the visitor
  // looks at it.
  QCoreApplication::processEvents();
  fnVisit(window, language.szFolder, szName);
}

template <typename Dialog, typename... Args>
void VisitDialog(const TourLanguage& language, const char* szName, const TourVisitor& fnVisit,
                 Args&&... args) {
  // The dialog lives only for this call: it is built, shown, visited, hidden and then destroyed.
  Dialog dialog(std::forward<Args>(args)...);
  Visit(dialog, language, szName, fnVisit);
  dialog.hide();
}
}  // namespace

void VisitTourWindows(CDlgMain& main, const TourVisitor& fnVisit) {
  // Saved so the last step can put the main window back in the language it had.
  const uint16_t wOriginal = GetLanguageTable().GetLanguageId();
  for (const TourLanguage& language : kLanguages) {
    main.ApplyLanguageChange(language.wId);
    Visit(main, language, "main-live", fnVisit);
    CConfigFileManager& config = GetConfigFileManager();
    VisitDialog<CDlgLanguage>(language, "language", fnVisit, &main, config);
    VisitDialog<CDlgNetworkAdapter>(language, "network-adapter", fnVisit, &main, config);
    VisitDialog<CDlgAbout>(language, "about", fnVisit, &main);
    VisitDialog<CDlgShortcutKeyCamMicSet>(language, "microphone", fnVisit, &main, GetDeviceManager(),
                                          GetNotifyManager(), CEngCmd::Instance());
    VisitDialog<CDlgShortcutKeySnapshot>(language, "snapshot", fnVisit, &main, GetDeviceManager(), QString());
    CAppContext& app = CAppContext::Current();
    // Built before the firmware update dialog and kept until the end of this language's round, so
    // it outlasts that dialog.
    CFirmwareUpdate firmware(app.Loop(), app.DeviceManager(), app.EngOffCmd(), &app.DownloadRecordManager());
    VisitDialog<CDlgFirmwareUpdate>(language, "firmware-update", fnVisit, &main, firmware,
                                    GetDeviceManager());
    VisitDialog<CDlgDownloadRecord>(language, "download-record", fnVisit, &main, GetDeviceManager(),
                                    GetNotifyManager(), GetDownloadRecordManager(), config);
    VisitDialog<CDlgCamSetPTZ>(language, "camera-setting-ptz", fnVisit, nullptr, GetDeviceManager(),
                               GetNotifyManager(), CEngCmd::Instance());
    VisitDialog<CDlgPTZPreset>(language, "preset-manager", fnVisit, &main, GetDeviceManager(),
                               CEngCmd::Instance(), CameraKey{});
    VisitDialog<CDlgPTZScanSchedule>(language, "patrol-schedule", fnVisit, &main, GetDeviceManager(),
                                     CEngCmd::Instance(), CameraKey{});
    const DeviceInfo* pSelected = GetDeviceManager().GetSelectedDevice();
    // Uses the selected camera when there is one; with none, an empty key.
    VisitDialog<CDlgSystemRTSP>(language, "rtsp-quality", fnVisit, &main, app.Loop(), GetDeviceManager(),
                                GetNotifyManager(), CEngCmd::Instance(),
                                pSelected ? CameraKey::Of(*pSelected) : CameraKey{});
    const ConfigPageParts configParts{GetDeviceManager(), GetNotifyManager(), app.Loop(), CEngCmd::Instance(),
                                      &GetDownloadRecordManager()};
    VisitDialog<CDlgCamConfigPane>(language, "config", fnVisit, &main, configParts);
    VisitDialog<CDlgConfigSystem>(language, "config-system", fnVisit, &main, GetDeviceManager(), app.Loop(),
                                  CEngCmd::Instance(), &GetDownloadRecordManager());
    VisitDialog<CDlgSystemPassword>(language, "config-password", fnVisit, &main, GetDeviceManager(),
                                    app.Loop(), CEngCmd::Instance(), CameraKey{});
    VisitDialog<CDlgSystemDome>(language, "config-dome", fnVisit, &main, GetDeviceManager(), app.Loop(),
                                CEngCmd::Instance(), CameraKey{});
    VisitDialog<CDlgSystemNTP>(language, "config-clock", fnVisit, &main, GetDeviceManager(),
                               CEngCmd::Instance(), CameraKey{});
    // The password dialog is shown for a default-built DeviceInfo, not for any real camera.
    const DeviceInfo anyCamera;
    VisitDialog<CDlgPassword>(language, "password", fnVisit, GetDeviceManager(), anyCamera, &main);
    // One box is shown twice with different texts, giving the message and not-ready pictures.
    CDlgMessageBox box(&main);
    box.ShowCancel(false);
    box.SetText(GetText(IDS_NETWORK_ADAPTER_INFO));
    Visit(box, language, "message", fnVisit);
    box.SetText(GetText(IDS_HINT_WINDOW_NOT_READY));
    Visit(box, language, "not-ready", fnVisit);
  }
  // Playback ends the live view, so it comes last.
  for (const TourLanguage& language : kLanguages) {
    main.ApplyLanguageChange(language.wId);
    main.OnTabPlayBack();
    Visit(main, language, "main-playback", fnVisit);
    main.OnTabReal();
  }
  main.ApplyLanguageChange(wOriginal);
}

void StartScreenshotTour(CDlgMain& main, const QString& szFolder, std::function<bool()> fnReady) {
  // Started here, so the 20000 ms limit counts from this call, not from the first poll.
  auto pTimer = std::make_shared<QElapsedTimer>();
  pTimer->start();
  // Parented to the main window, so it is deleted with it.
  auto pPoll = new QTimer(&main);
  QObject::connect(pPoll, &QTimer::timeout, &main, [&main, szFolder, fnReady, pTimer, pPoll] {
    // Keeps polling every 250 ms while not ready; after 20000 ms the tour runs anyway, ready or
    // not.
    if (!fnReady() && pTimer->elapsed() < MAX_WAIT_MS) return;
    // Stopped before the tour, because processEvents inside the tour could otherwise fire this
    // slot again and start a nested tour.
    pPoll->stop();
    const QDir root(szFolder);
    VisitTourWindows(main, [&root](QWidget& window, const char* szLanguage, const char* szWindow) {
      root.mkpath(szLanguage);
      const QString szPath = QDir(root.filePath(szLanguage)).filePath(QString(szWindow) + ".png");
      // A file that cannot be written is only logged; the tour goes on with the next window.
      if (!window.grab().save(szPath)) VLOG(1, "StartScreenshotTour: cannot write %s", qPrintable(szPath));
    });
    main.OnBtnClose();
  });
  pPoll->start(POLL_MS);
}
