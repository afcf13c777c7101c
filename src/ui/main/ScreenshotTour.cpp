#include "ui/main/ScreenshotTour.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <memory>

#include "config/ConfigFileManager.h"
#include "device/IDeviceManager.h"
#include "device/NotifyManager.h"
#include "lang/LanguageTable.h"
#include "lang/TextIds.h"
#include "log/DebugLog.h"
#include "protocol/EngCmd.h"
#include "ui/DlgPassword.h"
#include "ui/main/DlgAbout.h"
#include "ui/main/DlgLanguage.h"
#include "ui/main/DlgMain.h"
#include "ui/main/DlgNetworkAdapter.h"
#include "ui/main/DlgNotReady.h"
#include "ui/main/DlgShortcutKeyCamMicSet.h"
#include "ui/main/DlgShortcutKeySnapshot.h"
#include "ui/skin/DlgMessageBox.h"

namespace {
constexpr int POLL_MS = 250;
constexpr qint64 MAX_WAIT_MS = 20000;

struct TourLanguage {
  const char* szFolder;
  uint16_t wId;
};
constexpr TourLanguage kLanguages[] = {{"en", 9}, {"zh-CN", 0x804}, {"zh-TW", 0x404}};

void Save(QWidget& window, const QDir& folder, const char* szName) {
  window.show();
  QCoreApplication::processEvents();
  const QString szPath = folder.filePath(QString(szName) + ".png");
  if (!window.grab().save(szPath)) VLOG(1, "StartScreenshotTour: cannot write %s", qPrintable(szPath));
}

template <typename Dialog, typename... Args>
void SaveDialog(const QDir& folder, const char* szName, Args&&... args) {
  Dialog dialog(std::forward<Args>(args)...);
  Save(dialog, folder, szName);
  dialog.hide();
}

void GrabAll(CDlgMain& main, const QDir& root) {
  const uint16_t wOriginal = GetLanguageTable().GetLanguageId();
  for (const TourLanguage& language : kLanguages) {
    root.mkpath(language.szFolder);
    const QDir folder(root.filePath(language.szFolder));
    main.ApplyLanguageChange(language.wId);
    Save(main, folder, "main-live");
    CConfigFileManager& config = GetConfigFileManager();
    SaveDialog<CDlgLanguage>(folder, "language", &main, config);
    SaveDialog<CDlgNetworkAdapter>(folder, "network-adapter", &main, config);
    SaveDialog<CDlgAbout>(folder, "about", &main);
    SaveDialog<CDlgShortcutKeyCamMicSet>(folder, "microphone", &main, GetDeviceManager(), GetNotifyManager(),
                                         CEngCmd::Instance());
    SaveDialog<CDlgShortcutKeySnapshot>(folder, "snapshot", &main, GetDeviceManager(), QString());
    const DeviceInfo anyCamera;
    SaveDialog<CDlgPassword>(folder, "password", GetDeviceManager(), anyCamera, &main);
    CDlgMessageBox box(&main);
    box.ShowCancel(false);
    box.SetText(GetText(IDS_NETWORK_ADAPTER_INFO));
    Save(box, folder, "message");
    box.SetText(GetText(IDS_HINT_WINDOW_NOT_READY));
    Save(box, folder, "not-ready");
  }
  // Playback ends the live view, so it comes last.
  for (const TourLanguage& language : kLanguages) {
    main.ApplyLanguageChange(language.wId);
    main.OnTabPlayBack();
    Save(main, QDir(root.filePath(language.szFolder)), "main-playback");
    main.OnTabReal();
  }
  main.ApplyLanguageChange(wOriginal);
}
}  // namespace

void StartScreenshotTour(CDlgMain& main, const QString& szFolder, std::function<bool()> fnReady) {
  auto pTimer = std::make_shared<QElapsedTimer>();
  pTimer->start();
  auto pPoll = new QTimer(&main);
  QObject::connect(pPoll, &QTimer::timeout, &main, [&main, szFolder, fnReady, pTimer, pPoll] {
    if (!fnReady() && pTimer->elapsed() < MAX_WAIT_MS) return;
    pPoll->stop();
    QDir().mkpath(szFolder);
    GrabAll(main, QDir(szFolder));
    main.OnBtnClose();
  });
  pPoll->start(POLL_MS);
}
