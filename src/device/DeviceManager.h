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
#include "protocol/EngCmdEvents.h"
#include "protocol/MSCmdEvents.h"
#include "protocol/OffCmdEvents.h"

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

  // A camera held by a command that works on its record is never forgotten, even if it falls silent
  // and never answered a request; holds are counted per id, each Hold ended by one Release.
  void HoldDevice(uint32_t dwDVIPID) { ++m_held[dwDVIPID]; }
  void ReleaseDevice(uint32_t dwDVIPID);

  // Messages of the hidden window: timers and engine events.
  void OnWndProcSink(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

 private:
  using Handler = void (CDeviceManager::*)(WPARAM wParam, LPARAM lParam);
  // The handler of event Id: an event with a record hands over the record, typed, and the plain
  // value beside it (the camera id, or what the event names); others the message's parameters.
  template <auto Id>
  struct EventHandler {
    using type = Handler;
  };
  template <auto Id>
  requires CarriesRecord<Id>
  struct EventHandler<Id> {
    using type = void (CDeviceManager::*)(uintptr_t uValue, EventRecordType<Id>& record);
  };
  template <auto Id>
  using EventHandlerOf = typename EventHandler<Id>::type;

  enum class EngineId { Online, Offline, Record };
  static constexpr EngineId EngineOf(EngCmdEvent) { return EngineId::Online; }
  static constexpr EngineId EngineOf(OffCmdEvent) { return EngineId::Offline; }
  static constexpr EngineId EngineOf(MSCmdEvent) { return EngineId::Record; }

  // One engine event: the message it arrives as and what delivers it to its handler (none:
  // subscribed, not handled). Rows are made by Entry, from the event and its handler together.
  struct MessageEntry {
    UINT uMsg;
    EngineId enEngine;
    uint8_t byEvent;
    Handler pDeliver;
  };
  static const MessageEntry s_messageTable[];
  // The row of event Id arriving as message uMsg; only a handler of Id's own shape fits.
  template <auto Id, EventHandlerOf<Id> pHandler>
  static constexpr MessageEntry Entry(UINT uMsg);
  // The row of an event that is subscribed but not handled.
  template <auto Id>
  static constexpr MessageEntry Entry(UINT uMsg);
  // Reads event Id's message as its handler takes it (the one cast to the event's record).
  template <auto Id, EventHandlerOf<Id> pHandler>
  void Deliver(WPARAM wParam, LPARAM lParam);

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

  void OnCmdUserScan(uintptr_t uValue, const CameraItem& item);
  void OnCmdScanFinish(WPARAM wParam, LPARAM lParam);
  void OnCmdStartVideo(uintptr_t uValue, const StartVideoAnswer& answer);
  void OnCmdVideoSequenceChanged(uintptr_t uValue, const RawAnswer& answer);
  void OnCmdGetVolume(uintptr_t uValue, const VolumeReport& report);
  void OnCmdGetSensorCap(uintptr_t uValue, const CapabilityInfo& cap);
  void OnCmdGetVersion(uintptr_t uValue, const VersionReport& report);
  void OnCmdGetDServerIP(uintptr_t uValue, const DServerInfo& info);
  void OnCmdGetUpnpState(uintptr_t uValue, const UpnpStatus& status);
  void OnCmdGetNetworkExtend(uintptr_t uValue, const NetworkExtendReport& report);
  void OnCmdGetFrameRange(uintptr_t uValue, const FrameRangeTable& table);
  void OnCmdGetPreset(uintptr_t uValue, const PresetList& list);
  void OnCmdQuaryAutoScan(WPARAM wParam, LPARAM lParam);
  void OnCmdAutoScanSchedule(uintptr_t uValue, const PatrolSchedule& schedule);
  void OnCmdGetSensor_9900(uintptr_t uValue, const Sensor9900Report& report);
  void OnCmdGetSensor_9P031(uintptr_t uValue, const Sensor9P031Report& report);
  void OnCmdGetVideoReport(uintptr_t uValue, const VideoReport& report);
  void OnCmdGetRtspVideoReport(uintptr_t uValue, const RtspReport& report);
  void OnCmdGetPort(uintptr_t uValue, const CameraPortInfo& port);
  void OnCmdGetNetworkParam(uintptr_t uValue, NetParam& net);
  void OnCmdGetWifi(uintptr_t uValue, WifiInfo& wifi);
  void OnCmdGet3GQuery(uintptr_t uValue, ThreeGInfo& threeG);
  void OnCmdGet3GStatus(uintptr_t uValue, const ThreeGStatus& status);
  void OnCmdGetTimeFormat(WPARAM wParam, LPARAM lParam);
  void OnCmdGetNTP(uintptr_t uValue, const NtpInfo& ntp);
  void OnCmdGetMotionParam(uintptr_t uValue, const MotionParam& motion);
  void OnCmdGetSnapshotServer(uintptr_t uValue, const SnapshotServerInfo& server);
  void OnCmdGetMail(uintptr_t uValue, const MailInfo& mail);
  void OnCmdGetDo(uintptr_t uValue, const DoInfo& info);
  void OnCmdGetAlarmTime(uintptr_t uValue, const AlarmTime& alarm);
  void OnCmdGetRecordInfo(uintptr_t uValue, const RecordSettings& settings);
  void OnCmdGetSDInfo(uintptr_t uValue, const SDInfo& info);
  void OnCmdGetRecordNasInfo(uintptr_t uValue, const RecordSettings& settings);
  void OnCmdGetRecordFinish(WPARAM wParam, LPARAM lParam);
  void OnCmdGetRecordTimeRange(uintptr_t uValue, const RecTimeRangeList& list);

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
  std::map<uint32_t, int> m_held;
};

// Holds a camera for as long as it lives, so that a reference to its record stays valid.
class CDeviceHold {
 public:
  CDeviceHold(CDeviceManager& devices, uint32_t dwDVIPID) : m_devices(devices), m_dwDVIPID(dwDVIPID) {
    m_devices.HoldDevice(dwDVIPID);
  }
  ~CDeviceHold() { m_devices.ReleaseDevice(m_dwDVIPID); }
  CDeviceHold(const CDeviceHold&) = delete;
  CDeviceHold& operator=(const CDeviceHold&) = delete;

 private:
  CDeviceManager& m_devices;
  const uint32_t m_dwDVIPID;
};
