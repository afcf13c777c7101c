// velmora_panes: the device-list pane and the video pane side by side over the real engines, for
// the live-view integration test and benchmark. It selects the camera with the given serial number
// through the live list's double click once the camera is listed, then can switch talking and
// listening on and show the health overlay. It prints what it does, one line each:
//   video-area X Y W H        the video window's place on the screen
//   listed SERIAL / selected SERIAL / talk on / listen on
//   switched SERIAL2 AT_US     with --switch-to: the double click on the second camera, 3 s after
//                              the first camera's first picture, at CLOCK_MONOTONIC microseconds
//   drawn N received N dropped N handover_us N     every second with --stats
// With --draw-log FILE every picture drawn adds a line "PICTURE_US DRAWN_US" to FILE: the
// picture's stream timestamp and the CLOCK_MONOTONIC time of its paint, in microseconds.
//
//   velmora_panes --interface IP --config-dir DIR --camera SERIAL [--seconds N] [--talk] [--listen]
//                 [--overlay] [--stats] [--draw-log FILE] [--switch-to SERIAL2]
// Run it only inside scripts/netns-run.sh, with its own X server and sound server.
#include <QApplication>
#include <QTimer>
#include <QWidget>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "app/AppContext.h"
#include "config/InterfaceFilter.h"
#include "device/DeviceManager.h"
#include "device/NotifyManager.h"
#include "media/SteadyClock.h"
#include "ui/DlgDeviceListPane.h"
#include "ui/DlgRealplayCamList.h"
#include "ui/DlgVlcVideoPane.h"
#include "ui/QtEventLoop.h"
#include "ui/VideoWindow.h"

namespace {
constexpr uint32_t SEARCH_PERIOD_MS = 10000;
constexpr int SELECT_DELAY_MS = 1500;  // the query plan's first answers arrive meanwhile
constexpr int SWITCH_DELAY_MS = 3000;  // the first camera's stream is steady by then

struct HostOptions {
  std::string szInterface, szConfigDir, szSerial, szDrawLog, szSwitchSerial;
  int nSeconds = 20;
  bool bTalk = false, bListen = false, bOverlay = false, bStats = false;
};

bool ParseOptions(int argc, char** argv, HostOptions& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string szArg = argv[i];
    const bool bHasValue = i + 1 < argc;
    if (szArg == "--interface" && bHasValue)
      options.szInterface = argv[++i];
    else if (szArg == "--config-dir" && bHasValue)
      options.szConfigDir = argv[++i];
    else if (szArg == "--camera" && bHasValue)
      options.szSerial = argv[++i];
    else if (szArg == "--seconds" && bHasValue)
      options.nSeconds = std::clamp(std::atoi(argv[++i]), 1, 3600);
    else if (szArg == "--talk")
      options.bTalk = true;
    else if (szArg == "--listen")
      options.bListen = true;
    else if (szArg == "--overlay")
      options.bOverlay = true;
    else if (szArg == "--stats")
      options.bStats = true;
    else if (szArg == "--draw-log" && bHasValue)
      options.szDrawLog = argv[++i];
    else if (szArg == "--switch-to" && bHasValue)
      options.szSwitchSerial = argv[++i];
    else
      return false;
  }
  return !options.szSerial.empty() && !options.szInterface.empty();
}

// Takes every notification, as the main window's panes do between them.
class CNotifyAll final : public INotifySink {
 public:
  void NotifySink(uint32_t, void*) override {}
};

void Say(const std::string& szLine) {
  std::printf("%s\n", szLine.c_str());
  std::fflush(stdout);
}
}  // namespace

int main(int argc, char** argv) {
  HostOptions options;
  if (!ParseOptions(argc, argv, options)) {
    std::fprintf(stderr,
                 "usage: velmora_panes --interface IP [--config-dir DIR] --camera SERIAL [--seconds N] "
                 "[--talk] [--listen] [--overlay] [--stats] [--draw-log FILE] [--switch-to SERIAL2]\n");
    return 2;
  }
  QApplication application(argc, argv);
  CQtEventLoop loop;
  CAppContext app(loop);
  StartupOptions startup;
  startup.szConfigDir = options.szConfigDir;
  startup.localIpFilter = ParseInterfaceList(options.szInterface);
  if (app.Start(startup) != StartupResult::Started) {
    std::fprintf(stderr, "velmora_panes: start-up failed\n");
    return 1;
  }
  CNotifyAll everything;
  for (uint32_t dwId : ALL_NOTIFY_IDS) app.NotifyManager().RegisterNotify(dwId, &everything);

  QWidget window;
  window.setWindowTitle(QStringLiteral("Velmora panes"));
  window.setFixedSize(275 + CDlgVlcVideoPane::HOST_WIDTH, CDlgVlcVideoPane::HOST_HEIGHT);
  auto* pLists = new CDlgDeviceListPane(app.DeviceManager(), app.NotifyManager(), nullptr, &window);
  auto* pVideo = new CDlgVlcVideoPane(app, &window);
  pVideo->move(275, 0);
  if (!pVideo->Init()) std::fprintf(stderr, "velmora_panes: %s\n", pVideo->InitError().c_str());
  if (options.bOverlay) pVideo->SetHealthOverlayVisible(true);
  std::unique_ptr<FILE, int (*)(FILE*)> pDrawLog(nullptr, &std::fclose);
  if (!options.szDrawLog.empty()) {
    pDrawLog.reset(std::fopen(options.szDrawLog.c_str(), "w"));
    if (!pDrawLog) {
      std::fprintf(stderr, "velmora_panes: cannot write %s\n", options.szDrawLog.c_str());
      return 1;
    }
    std::setvbuf(pDrawLog.get(), nullptr, _IOLBF, 0);  // whole lines, even when the host is stopped
    pVideo->VideoWindow()->SetDrawnHook([pFile = pDrawLog.get()](int64_t llPictureUs, int64_t llDrawnUs) {
      std::fprintf(pFile, "%lld %lld\n", static_cast<long long>(llPictureUs),
                   static_cast<long long>(llDrawnUs));
    });
  }
  window.move(0, 0);
  window.show();
  app.DeviceManager().SearchDevices(SEARCH_PERIOD_MS);

  CDlgRealplayCamList& list = *pLists->RealplayList();
  bool bListed = false, bSelected = false, bSwitchPlanned = false;
  QTimer watch;
  QObject::connect(&watch, &QTimer::timeout, [&] {
    if (bSelected && !bSwitchPlanned && !options.szSwitchSerial.empty() &&
        pVideo->VideoWindow()->Stats().ulPicturesDrawn > 0) {
      bSwitchPlanned = true;
      QTimer::singleShot(SWITCH_DELAY_MS, [&] {
        const DeviceInfo* pNext =
            app.DeviceManager().GetDevice(options.szSwitchSerial.c_str(), CAMERA_MASK_VIDEO);
        if (pNext == nullptr || list.Rows().RowOf(pNext->dwDVIPID) < 0) {
          Say("not listed " + options.szSwitchSerial);
          return;
        }
        const int64_t llAtUs = SteadyNowUs();
        list.DoubleClickCamera(pNext->dwDVIPID);
        Say("switched " + options.szSwitchSerial + " " + std::to_string(llAtUs));
      });
    }
    if (!bListed) {
      const QPoint at = pVideo->VideoWindow()->mapToGlobal(QPoint(0, 0));
      Say("video-area " + std::to_string(at.x()) + " " + std::to_string(at.y()) + " " +
          std::to_string(pVideo->VideoWindow()->width()) + " " +
          std::to_string(pVideo->VideoWindow()->height()));
    }
    const DeviceInfo* pDevice = app.DeviceManager().GetDevice(options.szSerial.c_str(), CAMERA_MASK_VIDEO);
    if (pDevice == nullptr || bListed) return;
    if (list.Rows().RowOf(pDevice->dwDVIPID) < 0) return;
    bListed = true;
    Say("listed " + options.szSerial);
    QTimer::singleShot(SELECT_DELAY_MS, [&, dwId = pDevice->dwDVIPID] {
      list.DoubleClickCamera(dwId);
      bSelected = app.DeviceManager().GetSelectedDevice() != nullptr;
      if (!bSelected) return;
      Say("selected " + options.szSerial);
      if (options.bListen && pVideo->SwitchListen(true)) Say("listen on");
      if (options.bTalk && pVideo->SwitchTalk(true)) Say("talk on");
    });
  });
  watch.start(200);

  QTimer stats;
  QObject::connect(&stats, &QTimer::timeout, [&] {
    const VideoWindowStats figures = pVideo->VideoWindow()->Stats();
    Say("drawn " + std::to_string(figures.ulPicturesDrawn) + " received " +
        std::to_string(figures.ulPicturesReceived) + " dropped " + std::to_string(figures.ulPicturesDropped) +
        " handover_us " + std::to_string(figures.llLastHandoverUs));
  });
  if (options.bStats) stats.start(1000);

  QTimer::singleShot(options.nSeconds * 1000, [&] {
    if (bSelected) {
      if (options.bTalk) pVideo->SwitchTalk(false);
      app.DeviceManager().CancelSelectDevice();
    }
    QTimer::singleShot(300, &application, &QApplication::quit);  // the stop requests leave
  });
  application.exec();
  delete pVideo;  // the players stop before the engines go
  return bSelected ? 0 : 3;
}
