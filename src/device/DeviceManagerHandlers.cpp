// The device manager's answer handlers: each engine event arrives as a message of the hidden
// window and is turned into DeviceInfo state, query-done flags and notifications.
#include "device/CameraTypes.h"
#include "device/DeviceManager.h"
#include "device/IDownloadRecordManager.h"
#include "device/NotifyManager.h"
#include "device/QueryPlan.h"
#include "log/DebugLog.h"
#include "protocol/EngCmd.h"
#include "protocol/EngCmdEvents.h"
#include "protocol/EngOffCmd.h"
#include "protocol/MSCmd.h"
#include "protocol/MSCmdEvents.h"

// Each row gets the Deliver built for its own event and handler, so the table keeps a single
// member-pointer type while every row still reaches its handler with the record typed as that
// event defines. A handler whose signature differs from EventHandlerOf<Id> fails to compile here.
template <auto Id, CDeviceManager::EventHandlerOf<Id> pHandler>
constexpr CDeviceManager::MessageEntry CDeviceManager::Entry(UINT uMsg) {
  return {uMsg, EngineOf(Id), Id, &CDeviceManager::Deliver<Id, pHandler>};
}

// A null pDeliver makes SubscribeEngines subscribe the event but leave its message out of
// m_mapMessage, so that message reaches no handler.
template <auto Id>
constexpr CDeviceManager::MessageEntry CDeviceManager::Entry(UINT uMsg) {
  return {uMsg, EngineOf(Id), Id, nullptr};
}

// For an event carrying a record, EventValueOf and EventRecordOf split the two message parameters
// into the plain value and the typed record. Any other event gets wParam and lParam as they came.
// Because the branch is chosen with if constexpr, only the call that fits the handler's shape is
// compiled.
template <auto Id, CDeviceManager::EventHandlerOf<Id> pHandler>
void CDeviceManager::Deliver(WPARAM wParam, LPARAM lParam) {
  if constexpr (CarriesRecord<Id>)
    (this->*pHandler)(EventValueOf<Id>(wParam, lParam), EventRecordOf<Id>(wParam, lParam));
  else
    (this->*pHandler)(wParam, lParam);
}

// Engine events, the message each arrives as and its handler; the record-query lists are
// subscribed but left to the playback pane.
using Manager = CDeviceManager;
// Message numbers must be distinct. m_mapMessage is keyed by uMsg, so a repeated number would let
// the later row's handler replace the earlier one while both events stay subscribed.
const CDeviceManager::MessageEntry CDeviceManager::s_messageTable[] = {
    Entry<EVT_DISCOVERY, &Manager::OnCmdUserScan>(0x8001),
    Entry<EVT_SCAN_FINISHED, &Manager::OnCmdScanFinish>(0x8002),
    Entry<EVT_START_VIDEO, &Manager::OnCmdStartVideo>(0x8003),
    Entry<EVT_VIDEO_SEQUENCE_CHANGED, &Manager::OnCmdVideoSequenceChanged>(0x8004),
    Entry<EVT_VOLUME, &Manager::OnCmdGetVolume>(0x8005),
    Entry<EVT_CAPABILITY, &Manager::OnCmdGetSensorCap>(0x800B),
    Entry<EVT_VERSION, &Manager::OnCmdGetVersion>(0x800C),
    Entry<OFF_EVT_DSERVER, &Manager::OnCmdGetDServerIP>(0x800D),
    Entry<EVT_UPNP_STATE, &Manager::OnCmdGetUpnpState>(0x800E),
    Entry<EVT_NETWORK_EXTEND, &Manager::OnCmdGetNetworkExtend>(0x800F),
    Entry<EVT_FRAME_RANGE, &Manager::OnCmdGetFrameRange>(0x8010),
    Entry<EVT_PRESET_LIST, &Manager::OnCmdGetPreset>(0x8014),
    Entry<EVT_AUTO_SCAN, &Manager::OnCmdQuaryAutoScan>(0x8015),
    Entry<EVT_PATROL_SCHEDULE, &Manager::OnCmdAutoScanSchedule>(0x8016),
    Entry<EVT_SENSOR_9900, &Manager::OnCmdGetSensor_9900>(0x8017),
    Entry<EVT_SENSOR_9P031, &Manager::OnCmdGetSensor_9P031>(0x8018),
    Entry<EVT_VIDEO_REPORT, &Manager::OnCmdGetVideoReport>(0x8019),
    Entry<EVT_RTSP_REPORT, &Manager::OnCmdGetRtspVideoReport>(0x801A),
    Entry<EVT_PORT, &Manager::OnCmdGetPort>(0x801F),
    Entry<OFF_EVT_NET_PARAM, &Manager::OnCmdGetNetworkParam>(0x8020),
    Entry<OFF_EVT_WIFI, &Manager::OnCmdGetWifi>(0x8021),
    Entry<OFF_EVT_3G, &Manager::OnCmdGet3GQuery>(0x8022),
    Entry<OFF_EVT_3G_STATUS, &Manager::OnCmdGet3GStatus>(0x8023),
    Entry<EVT_TIME_FORMAT, &Manager::OnCmdGetTimeFormat>(0x8029),
    Entry<EVT_NTP, &Manager::OnCmdGetNTP>(0x802A),
    Entry<EVT_MOTION_PARAM, &Manager::OnCmdGetMotionParam>(0x8033),
    Entry<EVT_SNAPSHOT_SERVER, &Manager::OnCmdGetSnapshotServer>(0x8034),
    Entry<EVT_MAIL, &Manager::OnCmdGetMail>(0x8035),
    Entry<EVT_DO, &Manager::OnCmdGetDo>(0x8036),
    Entry<EVT_ALARM_TIME, &Manager::OnCmdGetAlarmTime>(0x8037),
    Entry<EVT_RECORD_INFO, &Manager::OnCmdGetRecordInfo>(0x803D),
    Entry<EVT_SD_INFO, &Manager::OnCmdGetSDInfo>(0x803E),
    Entry<EVT_RECORD_NAS, &Manager::OnCmdGetRecordNasInfo>(0x8047),
    Entry<MS_EVT_REC_DATE>(0x8051),
    Entry<MS_EVT_REC_HOUR>(0x8052),
    Entry<MS_EVT_REC_MINUTE>(0x8053),
    Entry<MS_EVT_RECORD_FINISH, &Manager::OnCmdGetRecordFinish>(0x8054),
    Entry<MS_EVT_REC_TIME_RANGE, &Manager::OnCmdGetRecordTimeRange>(0x8055),
};

// Maps a row's engine to one of the three references. Record, and any value the switch does not
// name, falls through to m_msCmd, so every path returns an engine.
CEngBase& CDeviceManager::Engine(EngineId enEngine) const {
  switch (enEngine) {
    case EngineId::Online:
      return m_engCmd;
    case EngineId::Offline:
      return m_engOffCmd;
    case EngineId::Record:
      break;
  }
  return m_msCmd;
}

// Subscribes with whatever m_hWnd holds at the moment of the call, so the events go to that
// window.
void CDeviceManager::SubscribeEngines() {
  for (const MessageEntry& entry : s_messageTable) {
    Engine(entry.enEngine).Subscribe(entry.byEvent, m_hWnd, entry.uMsg, false);
    // Only rows that have a handler enter the map; the record date, hour and minute rows are
    // subscribed but dispatch nowhere.
    if (entry.pDeliver != nullptr) m_mapMessage[entry.uMsg] = entry.pDeliver;
  }
}

// Walks the same table, so each subscription made by SubscribeEngines is undone, unhandled rows
// included.
void CDeviceManager::UnsubscribeEngines() {
  for (const MessageEntry& entry : s_messageTable) Engine(entry.enEngine).Unsubscribe(entry.byEvent, m_hWnd);
}

// --- shared steps -----------------------------------------------------------------------------

DeviceInfo* CDeviceManager::BeginAnswer(const char* pszHandler, uint32_t dwDVIPID, uint32_t dwCameraType) {
  // Looks the camera up by id under the given mask. A found camera is marked as having answered a
  // request. On null the closing log line is written here and the caller returns without storing
  // anything.
  VLOG(4, "%s: beg { id:%d", pszHandler, static_cast<int>(dwDVIPID));
  DeviceInfo* pDevice = GetDevice(dwDVIPID, dwCameraType);
  if (pDevice == nullptr)
    VLOG(2, "%s: end } pDevice == NULL", pszHandler);
  else
    pDevice->bAnsweredRequest = 1;
  return pDevice;
}

// Unlike the id overload, this lookup by serial number leaves bAnsweredRequest unchanged. The log
// prints at most 20 characters of the serial.
DeviceInfo* CDeviceManager::BeginAnswer(const char* pszHandler, const char* szSerial, uint32_t dwCameraType) {
  VLOG(4, "%s: beg { szSerial:%.20s", pszHandler, szSerial);
  DeviceInfo* pDevice = GetDevice(szSerial, dwCameraType);
  if (pDevice == nullptr) VLOG(2, "%s: end } pDevice == NULL", pszHandler);
  return pDevice;
}

void CDeviceManager::EndAnswer(const char* pszHandler, const DeviceInfo& device) {
  VLOG(4, "%s: end } enCameraType:%d", pszHandler, device.enCameraType);
}

// Compares by address with the selected record, so an answer for any other camera updates its
// state without notifying.
void CDeviceManager::NotifyIfSelected(uint32_t dwNotifyID, DeviceInfo& device) {
  if (&device == m_pDevice) m_notify.Notify(dwNotifyID, &device);
}

// --- discovery, video and capability ----------------------------------------------------------

void CDeviceManager::OnCmdUserScan(uintptr_t uValue, const CameraItem& item) {
  // A discovered id that no top-level lookup finds gets a new record in m_mapDevices, keyed by
  // that id, before the item is copied in.
  const uint32_t dwDVIPID = IdOf(uValue);
  VLOG(4, "CDeviceManager::OnCmdUserScan: beg { id:%d", static_cast<int>(dwDVIPID));
  DeviceInfo* pDevice = GetDevice(dwDVIPID, CAMERA_MASK_TOP_LEVEL);
  if (pDevice == nullptr) {
    VLOG(4, "CDeviceManager::OnCmdUserScan: new device");
    pDevice = m_mapDevices.emplace(dwDVIPID, std::make_unique<DeviceInfo>()).first->second.get();
  }
  // The lambda lets CopyItemToDevice resolve other cameras by id and mask through GetDevice while
  // filling this record.
  CopyItemToDevice(*pDevice, item,
                   [this](uint32_t dwId, uint32_t dwMask) { return GetDevice(dwId, dwMask); });

  // On first sighting, or when an absent camera reappears, the camera and each of its children get
  // CheckBasicCmd and the online notification. The return skips the list-info notification. Scans
  // of a camera already present only refresh the list, plus the common-info notification when it
  // is the selected camera in real-time play.
  if (!pDevice->bIsExist) {
    pDevice->bIsExist = 1;
    CheckBasicCmd(*pDevice);
    for (const auto& pChild : pDevice->vecChild) CheckBasicCmd(*pChild);
    VLOG(4, "CDeviceManager::OnCmdUserScan: !pDevice->bIsExist enCameraType:%d", pDevice->enCameraType);
    m_notify.Notify(DWORD_NOTIFYID_CAMERA_EXIST_ONLINE, pDevice);
    return;
  }
  VLOG(4, "CDeviceManager::OnCmdUserScan: pDevice->bIsExist enCameraType:%d", pDevice->enCameraType);
  m_notify.Notify(DWORD_NOTIFYID_CAMERA_LIST_INFO, pDevice);
  if (pDevice == m_pDevice && m_enPlayType == PT_REALTIME) {
    VLOG(4, "CDeviceManager::OnCmdUserScan: DWORD_NOTIFYID_CAMERA_INFO_COMMON");
    m_notify.Notify(DWORD_NOTIFYID_CAMERA_INFO_COMMON, pDevice);
  }
}

void CDeviceManager::OnCmdScanFinish(WPARAM, LPARAM) { m_notify.Notify(DWORD_NOTIFYID_SCAN_FINISH, nullptr); }

// The camera id comes from the answer record, not the plain value, and is looked up under the
// video mask. A PARENT camera is reported but still processed.
void CDeviceManager::OnCmdStartVideo(uintptr_t, const StartVideoAnswer& answer) {
  DeviceInfo* pDevice = BeginAnswer("CDeviceManager::OnCmdStartVideo", answer.dwDVIPID, CAMERA_MASK_VIDEO);
  if (pDevice == nullptr) return;
  if (pDevice->enCameraType == PARENT) ASSERT_REPORT("CDeviceManager::OnCmdStartVideo: PARENT");
  // The status is always stored. A nonzero status raises the error notification whether or not the
  // camera is selected.
  pDevice->dwCameraVideoStatus = answer.dwStatus;
  if (answer.dwStatus != 0) {
    VLOG(2, "CDeviceManager::OnCmdStartVideo: error dwCameraVideoStatus:%d",
         static_cast<int>(answer.dwStatus));
    m_notify.Notify(DWORD_NOTIFYID_CAMERA_VIDEO_STATUS_ERROR, pDevice);
  }
  EndAnswer("CDeviceManager::OnCmdStartVideo", *pDevice);
}

// Nothing is looked up or stored, so bAnsweredRequest is not set. The only effect is a
// notification when the id matches the selected camera.
void CDeviceManager::OnCmdVideoSequenceChanged(uintptr_t uValue, const RawAnswer&) {
  VLOG(4, "CDeviceManager::OnCmdVideoSequenceChanged: beg { id:%d", static_cast<int>(IdOf(uValue)));
  if (m_pDevice != nullptr && m_pDevice->dwDVIPID == IdOf(uValue))
    m_notify.Notify(DWORD_NOTIFYID_VIDEO_SEQUENCE_CHANGED, m_pDevice);
}

// The volume answer is stored and flagged but raises no notification.
void CDeviceManager::OnCmdGetVolume(uintptr_t uValue, const VolumeReport& report) {
  DeviceInfo* pDevice = BeginAnswer("CDeviceManager::OnCmdGetVolume", IdOf(uValue), CAMERA_MASK_TOP_LEVEL);
  if (pDevice == nullptr) return;
  pDevice->stMicrophoneInfo.Store(report);
  pDevice->stMicrophoneInfo.PrintInfo();
  pDevice->stQueryDone.bCmdGetVolume = 1;
  EndAnswer("CDeviceManager::OnCmdGetVolume", *pDevice);
}

// The capability record is stored before the follow-up commands are issued. The query-done flag is
// set only after them.
void CDeviceManager::OnCmdGetSensorCap(uintptr_t uValue, const CapabilityInfo& cap) {
  const uint32_t dwDVIPID = IdOf(uValue);
  DeviceInfo* pDevice = BeginAnswer("CDeviceManager::OnCmdGetSensorCap", dwDVIPID, CAMERA_MASK_TOP_LEVEL);
  if (pDevice == nullptr) return;
  pDevice->stCapabilityInfo = cap;
  // Configuration is loaded for a SINGLE camera itself and for each of its children, whatever the
  // parent's type.
  if (pDevice->enCameraType == SINGLE) {
    VLOG(4, "CDeviceManager::OnCmdGetSensorCap");
    m_engCmd.Cmd_LoadConfig(dwDVIPID);
  }
  for (const auto& pChild : pDevice->vecChild) {
    VLOG(4, "CDeviceManager::OnCmdGetSensorCap vecChild");
    m_engCmd.Cmd_LoadConfig(pChild->dwDVIPID);
  }
  // The 9900 test comes first, so a UI type that passes both tests queries only the 9900 sensor. A
  // type that passes neither sets bCategoryNotListed instead of sending a sensor query.
  if (HasSensor9900(cap.dwCameraUIType))
    m_engCmd.SensorControl8(dwDVIPID);
  else if (HasSensor9P031(cap.dwCameraUIType))
    m_engCmd.SensorControl13(dwDVIPID);
  else
    pDevice->stQueryDone.bCategoryNotListed = 1;
  VLOG(3,
       "CDeviceManager::OnCmdGetSensorCap: enCameraType:%d, dwCameraUIType:%d, dwCameraType:%d, "
       "dwCameraSubType:%d",
       pDevice->enCameraType, static_cast<int>(cap.dwCameraUIType), static_cast<int>(cap.dwCameraType),
       static_cast<int>(cap.dwCameraSubType));
  pDevice->stQueryDone.bCmdGetSensorCap = 1;
  if (pDevice == m_pDevice) {
    VLOG(4, "CDeviceManager::OnCmdGetSensorCap: pDevice == m_pDevice");
    m_notify.Notify(DWORD_NOTIFYID_CAMERA_CAPABILITY, pDevice);
  }
  // Each capability answer re-sends the preset query until a preset answer has set bCmdGetPreset.
  // CHILD cameras are never asked.
  if (!pDevice->stQueryDone.bCmdGetPreset && pDevice->enCameraType != CHILD)
    m_engCmd.Cmd_PTZQueryPreset(dwDVIPID);
  EndAnswer("CDeviceManager::OnCmdGetSensorCap", *pDevice);
}

void CDeviceManager::OnCmdGetVersion(uintptr_t uValue, const VersionReport& report) {
  DeviceInfo* pDevice = BeginAnswer("CDeviceManager::OnCmdGetVersion", IdOf(uValue), CAMERA_MASK_TOP_LEVEL);
  if (pDevice == nullptr) return;
  // Passes the full size of the report's version array to SetVersion.
  pDevice->SetVersion(report.szVersion, sizeof report.szVersion);
  pDevice->stQueryDone.bCmdGetVersion = 1;
  NotifyIfSelected(DWORD_NOTIFYID_CAMERA_VERSION, *pDevice);
  EndAnswer("CDeviceManager::OnCmdGetVersion", *pDevice);
}

// Sets the flag named bCmdGetSensor141A. The notification carries no device and depends on the
// selected camera's sensor type, not on which camera answered.
void CDeviceManager::OnCmdGetSensor_9900(uintptr_t uValue, const Sensor9900Report& report) {
  DeviceInfo* pDevice =
      BeginAnswer("CDeviceManager::OnCmdGetSensor_9900", IdOf(uValue), CAMERA_MASK_TOP_LEVEL);
  if (pDevice == nullptr) return;
  pDevice->b140AB = report.b140AB;
  pDevice->b140AC = report.b140AC;
  pDevice->b140AH = report.b140AH;
  pDevice->b140AS = report.b140AS;
  // The 9P031 handler writes these same two fields, so the later of the two sensor answers decides
  // their values.
  pDevice->b140GHorizontal = report.b140GHorizontal;
  pDevice->b140GVertical = report.b140GVertical;
  pDevice->stQueryDone.bCmdGetSensor141A = 1;
  if (m_pDevice != nullptr && HasSensor9900(m_pDevice->stCapabilityInfo.dwCameraUIType))
    m_notify.Notify(DWORD_NOTIFYID_CAMERA_SENSOR_9900, nullptr);
  EndAnswer("CDeviceManager::OnCmdGetSensor_9900", *pDevice);
}

// Mirrors the 9900 handler. Its notification also goes by the selected camera's sensor type and
// carries a null device.
void CDeviceManager::OnCmdGetSensor_9P031(uintptr_t uValue, const Sensor9P031Report& report) {
  DeviceInfo* pDevice =
      BeginAnswer("CDeviceManager::OnCmdGetSensor_9P031", IdOf(uValue), CAMERA_MASK_TOP_LEVEL);
  if (pDevice == nullptr) return;
  pDevice->b140GMode = report.b140GMode;
  pDevice->b140GFreq = report.b140GFreq;
  pDevice->b140GVertical = report.b140GVertical;
  pDevice->b140GHorizontal = report.b140GHorizontal;
  pDevice->b140GSharpness = report.b140GSharpness;
  pDevice->b140GTargetY = report.b140GTargetY;
  pDevice->stQueryDone.bCmdGetSensor140G = 1;
  if (m_pDevice != nullptr && HasSensor9P031(m_pDevice->stCapabilityInfo.dwCameraUIType))
    m_notify.Notify(DWORD_NOTIFYID_CAMERA_SENSOR_9P031, nullptr);
  EndAnswer("CDeviceManager::OnCmdGetSensor_9P031", *pDevice);
}

// --- offline answers, by serial number --------------------------------------------------------

void CDeviceManager::OnCmdGetDServerIP(uintptr_t, const DServerInfo& info) {
  // Offline answers name the camera by serial number, so this lookup leaves bAnsweredRequest
  // unchanged.
  StoreAnswer("CDeviceManager::OnCmdGetDServerIP", info.szSerial, CAMERA_MASK_TOP_LEVEL, info,
              &DeviceInfo::stDServerInfo, &QueryDoneFlags::bCmdGetDServerIP,
              DWORD_NOTIFYID_CAMERA_DSERVER_INFO);
}

// Raises the same network-info notification as the Wi-Fi and 3G answers.
void CDeviceManager::OnCmdGetNetworkParam(uintptr_t, NetParam& net) {
  StoreAnswer("CDeviceManager::OnCmdGetNetworkParam", net.szSerial, CAMERA_MASK_TOP_LEVEL, net,
              &DeviceInfo::stNetParam, &QueryDoneFlags::bCmdGetNetParam, DWORD_NOTIFYID_CAMERA_NETWORK_INFO);
}

// The survey a re-scan asked for has arrived, whichever camera answered. The survey is kept by
// the offline engine; the camera holds on to it.
void CDeviceManager::OnCmdGetWifi(uintptr_t, WifiInfo& wifi) {
  // Record here is WifiInfo*, so the camera keeps a pointer into the offline engine's record, not
  // a copy. An unknown serial returns before the survey check.
  if (StoreAnswer("CDeviceManager::OnCmdGetWifi", wifi.szSerial, CAMERA_MASK_TOP_LEVEL, &wifi,
                  &DeviceInfo::pWifiInfo, &QueryDoneFlags::bCmdGetWireless,
                  DWORD_NOTIFYID_CAMERA_NETWORK_INFO) == nullptr)
    return;
  if (m_pDevice != nullptr && m_pDevice->bReScanWifi) {
    VLOG(4, "CDeviceManager::OnCmdGetWifi: ReScanWifi");
    m_notify.Notify(DWORD_NOTIFYID_CAMERA_WIFI_SURVEY, nullptr);
    // Clearing the flag ties each re-scan to one survey notification; later Wi-Fi answers only
    // refresh the network info.
    m_pDevice->bReScanWifi = 0;
  }
}

// The record is kept by the offline engine; the camera holds on to it.
void CDeviceManager::OnCmdGet3GQuery(uintptr_t, ThreeGInfo& threeG) {
  // As with Wi-Fi, the camera keeps a pointer to the engine's record, not a copy.
  StoreAnswer("CDeviceManager::OnCmdGet3GQuery", threeG.szSerial, CAMERA_MASK_TOP_LEVEL, &threeG,
              &DeviceInfo::pThreeGInfo, &QueryDoneFlags::bCmdGetWire3G, DWORD_NOTIFYID_CAMERA_NETWORK_INFO);
}

// The 3G status, unlike the 3G query, is copied into the camera by value.
void CDeviceManager::OnCmdGet3GStatus(uintptr_t, const ThreeGStatus& status) {
  StoreAnswer("CDeviceManager::OnCmdGet3GStatus", status.szSerial, CAMERA_MASK_TOP_LEVEL, status,
              &DeviceInfo::st3GStatus, &QueryDoneFlags::bCmdGet3GStatus, DWORD_NOTIFYID_CAMERA_3G_STATUS);
}

// --- record-query answers ---------------------------------------------------------------------

void CDeviceManager::OnCmdGetRecordFinish(WPARAM, LPARAM lParam) {
  // The camera id arrives in lParam and is looked up under the video mask.
  const uint32_t dwDVIPID = IdOf(static_cast<uintptr_t>(lParam));
  DeviceInfo* pDevice = BeginAnswer("CDeviceManager::OnCmdGetRecordFinish", dwDVIPID, CAMERA_MASK_VIDEO);
  if (pDevice == nullptr) return;
  // IsDownloading guards the call, so m_pDownload is dereferenced only while that camera is
  // downloading. The finished query then moves the download manager on to its next item for this
  // camera.
  if (IsDownloading(dwDVIPID)) {
    VLOG(4, "CDeviceManager::OnCmdGetRecordFinish: IsDownloading");
    m_pDownload->DownloadNext(dwDVIPID);
  }
  EndAnswer("CDeviceManager::OnCmdGetRecordFinish", *pDevice);
}

// The first entry is the camera's recording time range; the value beside the list is the answer's
// record-protocol version.
void CDeviceManager::OnCmdGetRecordTimeRange(uintptr_t uValue, const RecTimeRangeList& list) {
  // An empty list is logged and dropped before any lookup, so no camera is marked as having
  // answered.
  if (list.dwCount == 0) {
    VLOG(2, "CDeviceManager::OnCmdGetRecordTimeRange: end } dwCount == 0");
    return;
  }
  // Only the first entry is read, and the camera id comes from that entry, not from the plain
  // value.
  const RecTimeRange& range = list.pRanges[0];
  DeviceInfo* pDevice =
      BeginAnswer("CDeviceManager::OnCmdGetRecordTimeRange", range.dwDVIPID, CAMERA_MASK_VIDEO);
  if (pDevice == nullptr) return;
  // The value is cut to 16 bits, so 0x10002 would be stored as 0x0002.
  pDevice->usMsVersion = static_cast<uint16_t>(uValue);
  pDevice->stDownloadRecord.SetRecordTime(range.dwStartTime, range.dwEndTime);
  EndAnswer("CDeviceManager::OnCmdGetRecordTimeRange", *pDevice);
}
