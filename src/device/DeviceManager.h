#pragma once
// The owner of every camera the program knows: turns the answers of the online, offline and
// record-query engines into DeviceInfo state and notifications, keeps track of which cameras are
// present, runs the query plan, holds the selected camera with its play type, starts and stops its
// video and keeps the heartbeats going. Everything runs on the loop thread.
#include <cstdint>
#include <map>
#include <span>

#include "device/IDeviceManager.h"
#include "device/QueryPacer.h"
#include "device/WindowsManage.h"

class CEngBase;
class CEngCmd;
class CEngOffCmd;
class CMSCmd;
class CNotifyManager;
class IDownloadRecordManager;

class CDeviceManager final : public IDeviceManager, public IWndProcSink {
 public:
  // Timers of the hidden window.
  static constexpr uintptr_t TR_USER_SCAN = 5;  // period set by SearchDevices
  static constexpr uintptr_t TR_CHECK_EXIST = 6;
  static constexpr uintptr_t TR_VIDEO_HEARTBEAT = 7;
  static constexpr uintptr_t TR_DOWNLOAD_HEARTBEAT = 9;
  static constexpr uintptr_t TR_RECORD_PUMP = 10;
  static constexpr uintptr_t TR_CAMINFO_REFLESH = 11;
  static constexpr uintptr_t TR_QUERY_PACE = 12;  // runs while the query plan's requests are paced
  static constexpr uintptr_t TR_DOWNLOAD_CHECK = 16;

  // pDownload may be null: then no camera is downloading.
  CDeviceManager(CEventLoop& loop, CWindowsManage& windows, CEngCmd& engCmd, CEngOffCmd& engOffCmd,
                 CMSCmd& msCmd, CNotifyManager& notify, IDownloadRecordManager* pDownload);
  // Switches the live-view camera's sound channels off.
  ~CDeviceManager();
  CDeviceManager(const CDeviceManager&) = delete;
  CDeviceManager& operator=(const CDeviceManager&) = delete;

  // The period of the download watchdog (90000 ms unless the settings file names another).
  void SetDownloadCheckPeriod(uint32_t dwPeriod_ms);

  const DeviceMap& GetAllDevices() const override { return m_mapDevices; }
  void GetAllSortedDevices(NameSortedDevices& devices) const override;
  void GetAllIPSortedDevices(IPSortedDevices& devices) const override;
  bool HasValidDevice() const override;

  void SearchDevices(uint32_t dwTimer) override;
  void ReSearchDevices() override;

  void SelectDevice(uint32_t dwDVIPID, uint32_t dwCameraType, uint32_t enPlayType) override;
  void CancelSelectDevice() override;
  DeviceInfo* GetSelectedDevice() const override { return m_pDevice; }
  uint32_t GetSelectedPlayType() const override { return m_enPlayType; }

  DeviceInfo* GetDevice(const char* szSerial, uint32_t dwCameraType) const override;
  DeviceInfo* GetDevice(uint32_t dwDVIPID, uint32_t dwCameraType) const override;
  DeviceInfo* GetParentDevice(uint32_t dwDVIPID) const override;

  void GetNetworkExtendInfo() override;
  void SetPassword(std::span<const uint8_t, PASSWORD_BYTES> password) override;
  void GetAllRecordInfo() override;
  void GetRecordInfo(DeviceInfo* pDevice) override;
  uint32_t RestartVideo(uint32_t dwUnused) override;
  void ReScanWifi() override;

  // Messages of the hidden window: timers and engine events.
  void OnWndProcSink(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

 private:
  using Handler = void (CDeviceManager::*)(WPARAM wParam, LPARAM lParam);
  enum class EngineId { Online, Offline, Record };
  // One engine event: the message it arrives as and its handler (none: subscribed, not handled).
  struct MessageEntry {
    UINT uMsg;
    EngineId enEngine;
    uint8_t byEvent;
    Handler pHandler;
  };
  static const MessageEntry s_messageTable[];

  // A camera id carried in either parameter of an event.
  static uint32_t IdOf(uintptr_t value) { return static_cast<uint32_t>(value); }

  CEngBase& Engine(EngineId enEngine) const;
  // Subscribes the window to every event of the table and fills the message map.
  void SubscribeEngines();
  void UnsubscribeEngines();
  bool IsDownloading(uint32_t dwDVIPID) const;
  template <typename Match>
  DeviceInfo* FindDevice(uint32_t dwCameraType, Match matches, bool& bChild) const;

  void HandleTimer(uintptr_t uId);
  void Search();
  void CheckExistCmd(DeviceInfo& device);
  bool IsKnown(const DeviceInfo& device) const;
  // Drops an absent record that was never known; returns the next one.
  DeviceMap::iterator ForgetDevice(DeviceMap::iterator it);
  void CheckBasicCmd(const DeviceInfo& device);
  void ReopenIncompletePlans();
  void SendDownloadHeartbeats();
  void StartVideo();
  void StopVedio();

  // Answer handlers (DeviceManagerHandlers.cpp, the settings reports in DeviceManagerSettingsHandlers.cpp).
  DeviceInfo* BeginAnswer(const char* pszHandler, uint32_t dwDVIPID, uint32_t dwCameraType);
  DeviceInfo* BeginAnswer(const char* pszHandler, const char* szSerial, uint32_t dwCameraType);
  static void EndAnswer(const char* pszHandler, const DeviceInfo& device);
  void NotifyIfSelected(uint32_t dwNotifyID, DeviceInfo& device);
  // The one shape of a stored answer: the camera found by its id or serial number (Key), the
  // record stored in its field and its query-done flag set, the notification (when not 0) raised
  // if the camera is selected. Null for an unknown camera.
  template <typename Key, typename Record>
  DeviceInfo* StoreAnswer(const char* pszHandler, Key key, uint32_t dwCameraType, const Record& record,
                          Record DeviceInfo::*pField, uint8_t QueryDoneFlags::*pFlag,
                          uint32_t dwNotifyID = 0) {
    DeviceInfo* pDevice = BeginAnswer(pszHandler, key, dwCameraType);
    if (pDevice == nullptr) return nullptr;
    pDevice->*pField = record;
    pDevice->stQueryDone.*pFlag = 1;
    if (dwNotifyID != 0) NotifyIfSelected(dwNotifyID, *pDevice);
    EndAnswer(pszHandler, *pDevice);
    return pDevice;
  }

  void OnCmdUserScan(WPARAM wParam, LPARAM lParam);
  void OnCmdScanFinish(WPARAM wParam, LPARAM lParam);
  void OnCmdStartVideo(WPARAM wParam, LPARAM lParam);
  void OnCmdVideoSequenceChanged(WPARAM wParam, LPARAM lParam);
  void OnCmdGetVolume(WPARAM wParam, LPARAM lParam);
  void OnCmdGetSensorCap(WPARAM wParam, LPARAM lParam);
  void OnCmdGetVersion(WPARAM wParam, LPARAM lParam);
  void OnCmdGetDServerIP(WPARAM wParam, LPARAM lParam);
  void OnCmdGetUpnpState(WPARAM wParam, LPARAM lParam);
  void OnCmdGetNetworkExtend(WPARAM wParam, LPARAM lParam);
  void OnCmdGetFrameRange(WPARAM wParam, LPARAM lParam);
  void OnCmdGetPreset(WPARAM wParam, LPARAM lParam);
  void OnCmdQuaryAutoScan(WPARAM wParam, LPARAM lParam);
  void OnCmdAutoScanSchedule(WPARAM wParam, LPARAM lParam);
  void OnCmdGetSensor_9900(WPARAM wParam, LPARAM lParam);
  void OnCmdGetSensor_9P031(WPARAM wParam, LPARAM lParam);
  void OnCmdGetVideoReport(WPARAM wParam, LPARAM lParam);
  void OnCmdGetRtspVideoReport(WPARAM wParam, LPARAM lParam);
  void OnCmdGetPort(WPARAM wParam, LPARAM lParam);
  void OnCmdGetNetworkParam(WPARAM wParam, LPARAM lParam);
  void OnCmdGetWifi(WPARAM wParam, LPARAM lParam);
  void OnCmdGet3GQuery(WPARAM wParam, LPARAM lParam);
  void OnCmdGet3GStatus(WPARAM wParam, LPARAM lParam);
  void OnCmdGetTimeFormat(WPARAM wParam, LPARAM lParam);
  void OnCmdGetNTP(WPARAM wParam, LPARAM lParam);
  void OnCmdGetMotionParam(WPARAM wParam, LPARAM lParam);
  void OnCmdGetSnapshotServer(WPARAM wParam, LPARAM lParam);
  void OnCmdGetMail(WPARAM wParam, LPARAM lParam);
  void OnCmdGetDo(WPARAM wParam, LPARAM lParam);
  void OnCmdGetAlarmTime(WPARAM wParam, LPARAM lParam);
  void OnCmdGetRecordInfo(WPARAM wParam, LPARAM lParam);
  void OnCmdGetSDInfo(WPARAM wParam, LPARAM lParam);
  void OnCmdGetRecordNasInfo(WPARAM wParam, LPARAM lParam);
  void OnCmdGetRecordFinish(WPARAM wParam, LPARAM lParam);
  void OnCmdGetRecordTimeRange(WPARAM wParam, LPARAM lParam);

  CEventLoop& m_loop;
  CWindowsManage& m_windows;
  CEngCmd& m_engCmd;
  CEngOffCmd& m_engOffCmd;
  CMSCmd& m_msCmd;
  CNotifyManager& m_notify;
  IDownloadRecordManager* m_pDownload;

  DeviceMap m_mapDevices;
  DeviceInfo* m_pDevice = nullptr;
  HWND m_hWnd = NULL_HWND;
  CQueryPacer m_pacer;
  // The period the main window asks for; used by the existence check before the first search too.
  uint32_t m_dwSearchPeriod = 10000;
  uint32_t m_enPlayType = 0;
  uint32_t m_dwLastSearchTick = 0;
  std::map<UINT, Handler> m_mapMessage;
};
