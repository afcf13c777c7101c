/*
 * Gives each main-window test a started CAppContext, a CDlgMain over its device manager and
 * notification hub, and fakes that record what the window does. SetUp registers one counter for
 * every notification id, sends the window's messages into m_messages and answers its modal dialogs
 * with Rejected at once, so no test blocks. TearDown undoes these steps in reverse. Discover and
 * SelectedCamera feed cameras in, and the tests must run with VELMORA_NETNS set to 1.
 */
#pragma once
// The main window over real engines: an application context on the virtual-time loop with its
// settings in a private folder, a listener for every notification, and cameras delivered through
// the online engine's discovery event as the engine delivers them.
#include <gtest/gtest.h>

#include <QDialog>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "app/AppContext.h"
#include "app/LanguageSwitch.h"
#include "device/DeviceManager.h"
#include "device/IDownloadRecordManager.h"
#include "device/NotifyManager.h"
#include "firmware/FirmwareUpdate.h"
#include "lang/LanguageTable.h"
#include "platform/VirtualEventLoop.h"
#include "protocol/EngCmd.h"
#include "protocol/EngCmdEvents.h"
#include "ui/main/DlgMain.h"
#include "ui/main/NotifyCatchAll.h"

namespace uitest {

// The only entry of the local IP filter set in SetUp.
constexpr uint32_t LOCAL_IP = 0x7F000001;

class CNotifyCounter final : public INotifySink {
 public:
  // Keeps every id in arrival order; Count tallies a single id, so tests compare counts taken
  // before and after an action.
  void NotifySink(uint32_t dwNotifyID, void*) override { seen.push_back(dwNotifyID); }
  size_t Count(uint32_t dwNotifyID) const {
    return static_cast<size_t>(std::count(seen.begin(), seen.end(), dwNotifyID));
  }
  std::vector<uint32_t> seen;
};

// Downloads as the main window sees them: which cameras download, and which were cancelled.
class CFakeDownloads final : public IDownloadRecordManager {
 public:
  bool Download(uint32_t) override { return false; }
  void DownloadNext(uint32_t) override {}
  // Records the id even when it was not downloading, then drops it from the active list.
  void CancelDownload(uint32_t dwDVIPID) override {
    cancelled.push_back(dwDVIPID);
    std::erase(downloading, dwDVIPID);
  }
  // Empties the active list without adding anything to cancelled.
  void CancelAllDownload() override { downloading.clear(); }
  bool IsDownloading(uint32_t dwDVIPID) const override {
    return std::find(downloading.begin(), downloading.end(), dwDVIPID) != downloading.end();
  }
  bool HasDownloading() const override { return !downloading.empty(); }
  size_t GetDownloadCount() const override { return downloading.size(); }
  void CheckTask() override {}
  bool FeedMediaData(const DownloadFrame&, uint32_t) override { return false; }

  // Tests fill this directly to make HasDownloading and IsDownloading report a camera as busy.
  std::vector<uint32_t> downloading;
  std::vector<uint32_t> cancelled;
};

class MainWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_STREQ(std::getenv("VELMORA_NETNS"), "1") << "run inside scripts/netns-run.sh";
    // An existing settings file keeps what the dialogs store.
    std::ofstream(m_configDir / "Velmora.ini") << "[LANGUAGE]\nID=9\n";
    m_app.emplace(m_loop);
    StartupOptions options;
    options.szConfigDir = m_configDir.string();
    options.localIpFilter = {LOCAL_IP};
    options.bNoCapture = true;
    options.bSingleInstance = false;
    ASSERT_EQ(m_app->Start(options), StartupResult::Started);
    m_catchAll.emplace(m_app->NotifyManager());
    // Counting starts here, so notifications sent while the window is built are already in
    // m_notes.
    for (uint32_t dwId : ALL_NOTIFY_IDS) m_app->NotifyManager().RegisterNotify(dwId, &m_notes);
    m_main = std::make_unique<CDlgMain>(MainWindowParts{
        m_app->DeviceManager(), m_app->NotifyManager(), &m_downloads, {}, {}, nullptr, FirmwareUpdates()});
    m_main->SetMessageSink([this](const std::u16string& szText) { m_messages.push_back(szText); });
    // Every modal dialog the window runs returns Rejected at once, so no test waits on a user.
    m_main->SetDialogRunner([](QDialog&) { return static_cast<int>(QDialog::Rejected); });
    m_main->show();
  }
  void TearDown() override {
    // The window goes first because it was given references into the app's device manager and hub;
    // m_app is destroyed last.
    m_main.reset();
    for (uint32_t dwId : ALL_NOTIFY_IDS) m_app->NotifyManager().RemoveNotify(dwId, &m_notes);
    m_catchAll.reset();
    m_app.reset();
    // The language table is global, so a test that switched language would otherwise pass that
    // language on to the next test.
    GetLanguageTable().LoadLanguage(9);
  }

  CDeviceManager& Devices() { return m_app->DeviceManager(); }
  // Each call of the returned factory builds a new CFirmwareUpdate on the fixture's loop, devices
  // and offline engine.
  std::function<std::unique_ptr<CFirmwareUpdate>()> FirmwareUpdates() {
    return [this] {
      return std::make_unique<CFirmwareUpdate>(m_loop, Devices(), m_app->EngOffCmd(), &m_downloads);
    };
  }
  CNotifyManager& Hub() { return m_app->NotifyManager(); }

  // A camera that answered discovery, as the online engine reports it.
  DeviceInfo& Discover(uint32_t dwDVIPID, const std::u16string& szName, const char* szSerial) {
    CameraItem item;
    item.dwDVIPID = dwDVIPID;
    item.szName = szName;
    item.dwIP = 0x7F000014;
    std::strncpy(item.szSerial, szSerial, sizeof item.szSerial);
    item.bAnsweredByUnicast = 1;
    // Stamped with the virtual loop's current tick.
    item.dwLastUnicastTick = m_loop.GetTickCount();
    // The device manager is expected to add the camera while this event runs; the lookup below
    // checks that it did.
    m_app->EngCmd().NotifyEvent<EVT_DISCOVERY>(dwDVIPID, item);
    DeviceInfo* pDevice = Devices().GetDevice(dwDVIPID, CAMERA_MASK_TOP_LEVEL);
    EXPECT_NE(pDevice, nullptr);
    return *pDevice;
  }
  DeviceInfo& SelectedCamera(uint32_t enPlayType = 1) {
    DeviceInfo& device = Discover(0x01020304, u"Porch", "VM0012345");
    // enPlayType defaults to 1 (live), while the playback tests pass PT_SD_CARD_PLAYBACK.
    Devices().SelectDevice(device.dwDVIPID, device.enCameraType, enPlayType);
    return device;
  }

  CScratchDir m_scratch;
  // Initialized in declaration order, so this must stay below m_scratch.
  const std::filesystem::path& m_configDir = m_scratch.Path();
  CVirtualEventLoop m_loop;
  std::optional<CAppContext> m_app;
  std::optional<CNotifyCatchAll> m_catchAll;
  CNotifyCounter m_notes;
  CFakeDownloads m_downloads;
  std::unique_ptr<CDlgMain> m_main;
  std::vector<std::u16string> m_messages;
};

}  // namespace uitest
