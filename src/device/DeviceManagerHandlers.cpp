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

// Engine events, the message each arrives as and its handler; the record-query lists are
// subscribed but left to the playback pane.
using Manager = CDeviceManager;
const CDeviceManager::MessageEntry CDeviceManager::s_messageTable[] = {
    {0x8001, EngineId::Online, EVT_DISCOVERY, &Manager::OnCmdUserScan},
    {0x8002, EngineId::Online, EVT_SCAN_FINISHED, &Manager::OnCmdScanFinish},
    {0x8003, EngineId::Online, EVT_START_VIDEO, &Manager::OnCmdStartVideo},
    {0x8004, EngineId::Online, EVT_VIDEO_SEQUENCE_CHANGED, &Manager::OnCmdVideoSequenceChanged},
    {0x8005, EngineId::Online, EVT_VOLUME, &Manager::OnCmdGetVolume},
    {0x800B, EngineId::Online, EVT_CAPABILITY, &Manager::OnCmdGetSensorCap},
    {0x800C, EngineId::Online, EVT_VERSION, &Manager::OnCmdGetVersion},
    {0x800D, EngineId::Offline, OFF_EVT_DSERVER, &Manager::OnCmdGetDServerIP},
    {0x800E, EngineId::Online, EVT_UPNP_STATE, &Manager::OnCmdGetUpnpState},
    {0x800F, EngineId::Online, EVT_NETWORK_EXTEND, &Manager::OnCmdGetNetworkExtend},
    {0x8010, EngineId::Online, EVT_FRAME_RANGE, &Manager::OnCmdGetFrameRange},
    {0x8014, EngineId::Online, EVT_PRESET_LIST, &Manager::OnCmdGetPreset},
    {0x8015, EngineId::Online, EVT_AUTO_SCAN, &Manager::OnCmdQuaryAutoScan},
    {0x8016, EngineId::Online, EVT_PATROL_SCHEDULE, &Manager::OnCmdAutoScanSchedule},
    {0x8017, EngineId::Online, EVT_SENSOR_9900, &Manager::OnCmdGetSensor_9900},
    {0x8018, EngineId::Online, EVT_SENSOR_9P031, &Manager::OnCmdGetSensor_9P031},
    {0x8019, EngineId::Online, EVT_VIDEO_REPORT, &Manager::OnCmdGetVideoReport},
    {0x801A, EngineId::Online, EVT_RTSP_REPORT, &Manager::OnCmdGetRtspVideoReport},
    {0x801F, EngineId::Online, EVT_PORT, &Manager::OnCmdGetPort},
    {0x8020, EngineId::Offline, OFF_EVT_NET_PARAM, &Manager::OnCmdGetNetworkParam},
    {0x8021, EngineId::Offline, OFF_EVT_WIFI, &Manager::OnCmdGetWifi},
    {0x8022, EngineId::Offline, OFF_EVT_3G, &Manager::OnCmdGet3GQuery},
    {0x8023, EngineId::Offline, OFF_EVT_3G_STATUS, &Manager::OnCmdGet3GStatus},
    {0x8029, EngineId::Online, EVT_TIME_FORMAT, &Manager::OnCmdGetTimeFormat},
    {0x802A, EngineId::Online, EVT_NTP, &Manager::OnCmdGetNTP},
    {0x8033, EngineId::Online, EVT_MOTION_PARAM, &Manager::OnCmdGetMotionParam},
    {0x8034, EngineId::Online, EVT_SNAPSHOT_SERVER, &Manager::OnCmdGetSnapshotServer},
    {0x8035, EngineId::Online, EVT_MAIL, &Manager::OnCmdGetMail},
    {0x8036, EngineId::Online, EVT_DO, &Manager::OnCmdGetDo},
    {0x8037, EngineId::Online, EVT_ALARM_TIME, &Manager::OnCmdGetAlarmTime},
    {0x803D, EngineId::Online, EVT_RECORD_INFO, &Manager::OnCmdGetRecordInfo},
    {0x803E, EngineId::Online, EVT_SD_INFO, &Manager::OnCmdGetSDInfo},
    {0x8047, EngineId::Online, EVT_RECORD_NAS, &Manager::OnCmdGetRecordNasInfo},
    {0x8051, EngineId::Record, MS_EVT_REC_DATE, nullptr},
    {0x8052, EngineId::Record, MS_EVT_REC_HOUR, nullptr},
    {0x8053, EngineId::Record, MS_EVT_REC_MINUTE, nullptr},
    {0x8054, EngineId::Record, MS_EVT_RECORD_FINISH, &Manager::OnCmdGetRecordFinish},
    {0x8055, EngineId::Record, MS_EVT_REC_TIME_RANGE, &Manager::OnCmdGetRecordTimeRange},
};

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

void CDeviceManager::SubscribeEngines() {
  for (const MessageEntry& entry : s_messageTable) {
    Engine(entry.enEngine).Subscribe(entry.byEvent, m_hWnd, entry.uMsg, false);
    if (entry.pHandler != nullptr) m_mapMessage[entry.uMsg] = entry.pHandler;
  }
}

void CDeviceManager::UnsubscribeEngines() {
  for (const MessageEntry& entry : s_messageTable) Engine(entry.enEngine).Unsubscribe(entry.byEvent, m_hWnd);
}

// --- shared steps -----------------------------------------------------------------------------

DeviceInfo* CDeviceManager::BeginAnswer(const char* pszHandler, uint32_t dwDVIPID, uint32_t dwCameraType) {
  VLOG(4, "%s: beg { id:%d", pszHandler, static_cast<int>(dwDVIPID));
  DeviceInfo* pDevice = GetDevice(dwDVIPID, dwCameraType);
  if (pDevice == nullptr)
    VLOG(2, "%s: end } pDevice == NULL", pszHandler);
  else
    pDevice->bAnsweredRequest = 1;
  return pDevice;
}

DeviceInfo* CDeviceManager::BeginAnswer(const char* pszHandler, const char* szSerial, uint32_t dwCameraType) {
  VLOG(4, "%s: beg { szSerial:%.20s", pszHandler, szSerial);
  DeviceInfo* pDevice = GetDevice(szSerial, dwCameraType);
  if (pDevice == nullptr) VLOG(2, "%s: end } pDevice == NULL", pszHandler);
  return pDevice;
}

void CDeviceManager::EndAnswer(const char* pszHandler, const DeviceInfo& device) {
  VLOG(4, "%s: end } enCameraType:%d", pszHandler, device.enCameraType);
}

void CDeviceManager::NotifyIfSelected(uint32_t dwNotifyID, DeviceInfo& device) {
  if (&device == m_pDevice) m_notify.Notify(dwNotifyID, &device);
}

// --- discovery, video and capability ----------------------------------------------------------

void CDeviceManager::OnCmdUserScan(WPARAM wParam, LPARAM lParam) {
  const uint32_t dwDVIPID = IdOf(wParam);
  VLOG(4, "CDeviceManager::OnCmdUserScan: beg { id:%d", static_cast<int>(dwDVIPID));
  DeviceInfo* pDevice = GetDevice(dwDVIPID, CAMERA_MASK_TOP_LEVEL);
  if (pDevice == nullptr) {
    VLOG(4, "CDeviceManager::OnCmdUserScan: new device");
    pDevice = m_mapDevices.emplace(dwDVIPID, std::make_unique<DeviceInfo>()).first->second.get();
  }
  CopyItemToDevice(*pDevice, EventRecordOf<EVT_DISCOVERY>(wParam, lParam),
                   [this](uint32_t dwId, uint32_t dwMask) { return GetDevice(dwId, dwMask); });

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

void CDeviceManager::OnCmdStartVideo(WPARAM wParam, LPARAM lParam) {
  const StartVideoAnswer& answer = EventRecordOf<EVT_START_VIDEO>(wParam, lParam);
  DeviceInfo* pDevice = BeginAnswer("CDeviceManager::OnCmdStartVideo", answer.dwDVIPID, CAMERA_MASK_VIDEO);
  if (pDevice == nullptr) return;
  if (pDevice->enCameraType == PARENT) ASSERT_REPORT("CDeviceManager::OnCmdStartVideo: PARENT");
  pDevice->dwCameraVideoStatus = answer.dwStatus;
  if (answer.dwStatus != 0) {
    VLOG(2, "CDeviceManager::OnCmdStartVideo: error dwCameraVideoStatus:%d",
         static_cast<int>(answer.dwStatus));
    m_notify.Notify(DWORD_NOTIFYID_CAMERA_VIDEO_STATUS_ERROR, pDevice);
  }
  EndAnswer("CDeviceManager::OnCmdStartVideo", *pDevice);
}

void CDeviceManager::OnCmdVideoSequenceChanged(WPARAM wParam, LPARAM) {
  VLOG(4, "CDeviceManager::OnCmdVideoSequenceChanged: beg { id:%d", static_cast<int>(IdOf(wParam)));
  if (m_pDevice != nullptr && m_pDevice->dwDVIPID == IdOf(wParam))
    m_notify.Notify(DWORD_NOTIFYID_VIDEO_SEQUENCE_CHANGED, m_pDevice);
}

void CDeviceManager::OnCmdGetVolume(WPARAM wParam, LPARAM lParam) {
  DeviceInfo* pDevice = BeginAnswer("CDeviceManager::OnCmdGetVolume", IdOf(wParam), CAMERA_MASK_TOP_LEVEL);
  if (pDevice == nullptr) return;
  pDevice->stMicrophoneInfo.Store(EventRecordOf<EVT_VOLUME>(wParam, lParam));
  pDevice->stMicrophoneInfo.PrintInfo();
  pDevice->stQueryDone.bCmdGetVolume = 1;
  EndAnswer("CDeviceManager::OnCmdGetVolume", *pDevice);
}

void CDeviceManager::OnCmdGetSensorCap(WPARAM wParam, LPARAM lParam) {
  const uint32_t dwDVIPID = IdOf(wParam);
  DeviceInfo* pDevice = BeginAnswer("CDeviceManager::OnCmdGetSensorCap", dwDVIPID, CAMERA_MASK_TOP_LEVEL);
  if (pDevice == nullptr) return;
  const CapabilityInfo& cap = pDevice->stCapabilityInfo = EventRecordOf<EVT_CAPABILITY>(wParam, lParam);
  if (pDevice->enCameraType == SINGLE) {
    VLOG(4, "CDeviceManager::OnCmdGetSensorCap");
    m_engCmd.Cmd_LoadConfig(dwDVIPID);
  }
  for (const auto& pChild : pDevice->vecChild) {
    VLOG(4, "CDeviceManager::OnCmdGetSensorCap vecChild");
    m_engCmd.Cmd_LoadConfig(pChild->dwDVIPID);
  }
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
  if (!pDevice->stQueryDone.bCmdGetPreset && pDevice->enCameraType != CHILD)
    m_engCmd.Cmd_PTZQueryPreset(dwDVIPID);
  EndAnswer("CDeviceManager::OnCmdGetSensorCap", *pDevice);
}

void CDeviceManager::OnCmdGetVersion(WPARAM wParam, LPARAM lParam) {
  DeviceInfo* pDevice = BeginAnswer("CDeviceManager::OnCmdGetVersion", IdOf(wParam), CAMERA_MASK_TOP_LEVEL);
  if (pDevice == nullptr) return;
  const VersionReport& report = EventRecordOf<EVT_VERSION>(wParam, lParam);
  pDevice->SetVersion(report.szVersion, sizeof report.szVersion);
  pDevice->stQueryDone.bCmdGetVersion = 1;
  NotifyIfSelected(DWORD_NOTIFYID_CAMERA_VERSION, *pDevice);
  EndAnswer("CDeviceManager::OnCmdGetVersion", *pDevice);
}

void CDeviceManager::OnCmdGetSensor_9900(WPARAM wParam, LPARAM lParam) {
  DeviceInfo* pDevice =
      BeginAnswer("CDeviceManager::OnCmdGetSensor_9900", IdOf(wParam), CAMERA_MASK_TOP_LEVEL);
  if (pDevice == nullptr) return;
  const Sensor9900Report& report = EventRecordOf<EVT_SENSOR_9900>(wParam, lParam);
  pDevice->b140AB = report.b140AB;
  pDevice->b140AC = report.b140AC;
  pDevice->b140AH = report.b140AH;
  pDevice->b140AS = report.b140AS;
  pDevice->b140GHorizontal = report.b140GHorizontal;
  pDevice->b140GVertical = report.b140GVertical;
  pDevice->stQueryDone.bCmdGetSensor141A = 1;
  if (m_pDevice != nullptr && HasSensor9900(m_pDevice->stCapabilityInfo.dwCameraUIType))
    m_notify.Notify(DWORD_NOTIFYID_CAMERA_SENSOR_9900, nullptr);
  EndAnswer("CDeviceManager::OnCmdGetSensor_9900", *pDevice);
}

void CDeviceManager::OnCmdGetSensor_9P031(WPARAM wParam, LPARAM lParam) {
  DeviceInfo* pDevice =
      BeginAnswer("CDeviceManager::OnCmdGetSensor_9P031", IdOf(wParam), CAMERA_MASK_TOP_LEVEL);
  if (pDevice == nullptr) return;
  const Sensor9P031Report& report = EventRecordOf<EVT_SENSOR_9P031>(wParam, lParam);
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

void CDeviceManager::OnCmdGetDServerIP(WPARAM wParam, LPARAM lParam) {
  const DServerInfo& info = EventRecordOf<OFF_EVT_DSERVER>(wParam, lParam);
  StoreAnswer("CDeviceManager::OnCmdGetDServerIP", info.szSerial, CAMERA_MASK_TOP_LEVEL, info,
              &DeviceInfo::stDServerInfo, &QueryDoneFlags::bCmdGetDServerIP,
              DWORD_NOTIFYID_CAMERA_DSERVER_INFO);
}

void CDeviceManager::OnCmdGetNetworkParam(WPARAM wParam, LPARAM lParam) {
  const NetParam& net = EventRecordOf<OFF_EVT_NET_PARAM>(wParam, lParam);
  StoreAnswer("CDeviceManager::OnCmdGetNetworkParam", net.szSerial, CAMERA_MASK_TOP_LEVEL, net,
              &DeviceInfo::stNetParam, &QueryDoneFlags::bCmdGetNetParam, DWORD_NOTIFYID_CAMERA_NETWORK_INFO);
}

// The survey a re-scan asked for has arrived, whichever camera answered.
void CDeviceManager::OnCmdGetWifi(WPARAM wParam, LPARAM lParam) {
  WifiInfo* pWifi = &EventRecordOf<OFF_EVT_WIFI>(wParam, lParam);  // kept by the offline engine
  if (StoreAnswer("CDeviceManager::OnCmdGetWifi", pWifi->szSerial, CAMERA_MASK_TOP_LEVEL, pWifi,
                  &DeviceInfo::pWifiInfo, &QueryDoneFlags::bCmdGetWireless,
                  DWORD_NOTIFYID_CAMERA_NETWORK_INFO) == nullptr)
    return;
  if (m_pDevice != nullptr && m_pDevice->bReScanWifi) {
    VLOG(4, "CDeviceManager::OnCmdGetWifi: ReScanWifi");
    m_notify.Notify(DWORD_NOTIFYID_CAMERA_WIFI_SURVEY, nullptr);
    m_pDevice->bReScanWifi = 0;
  }
}

void CDeviceManager::OnCmdGet3GQuery(WPARAM wParam, LPARAM lParam) {
  ThreeGInfo* pThreeG = &EventRecordOf<OFF_EVT_3G>(wParam, lParam);  // kept by the offline engine
  StoreAnswer("CDeviceManager::OnCmdGet3GQuery", pThreeG->szSerial, CAMERA_MASK_TOP_LEVEL, pThreeG,
              &DeviceInfo::pThreeGInfo, &QueryDoneFlags::bCmdGetWire3G, DWORD_NOTIFYID_CAMERA_NETWORK_INFO);
}

void CDeviceManager::OnCmdGet3GStatus(WPARAM wParam, LPARAM lParam) {
  const ThreeGStatus& status = EventRecordOf<OFF_EVT_3G_STATUS>(wParam, lParam);
  StoreAnswer("CDeviceManager::OnCmdGet3GStatus", status.szSerial, CAMERA_MASK_TOP_LEVEL, status,
              &DeviceInfo::st3GStatus, &QueryDoneFlags::bCmdGet3GStatus, DWORD_NOTIFYID_CAMERA_3G_STATUS);
}

// --- record-query answers ---------------------------------------------------------------------

void CDeviceManager::OnCmdGetRecordFinish(WPARAM, LPARAM lParam) {
  const uint32_t dwDVIPID = IdOf(static_cast<uintptr_t>(lParam));
  DeviceInfo* pDevice = BeginAnswer("CDeviceManager::OnCmdGetRecordFinish", dwDVIPID, CAMERA_MASK_VIDEO);
  if (pDevice == nullptr) return;
  if (IsDownloading(dwDVIPID)) {
    VLOG(4, "CDeviceManager::OnCmdGetRecordFinish: IsDownloading");
    m_pDownload->DownloadNext(dwDVIPID);
  }
  EndAnswer("CDeviceManager::OnCmdGetRecordFinish", *pDevice);
}

// The first entry is the camera's recording time range.
void CDeviceManager::OnCmdGetRecordTimeRange(WPARAM wParam, LPARAM lParam) {
  const RecTimeRangeList& list = EventRecordOf<MS_EVT_REC_TIME_RANGE>(wParam, lParam);
  if (list.dwCount == 0) {
    VLOG(2, "CDeviceManager::OnCmdGetRecordTimeRange: end } dwCount == 0");
    return;
  }
  const RecTimeRange& range = list.pRanges[0];
  DeviceInfo* pDevice =
      BeginAnswer("CDeviceManager::OnCmdGetRecordTimeRange", range.dwDVIPID, CAMERA_MASK_VIDEO);
  if (pDevice == nullptr) return;
  pDevice->usMsVersion = static_cast<uint16_t>(wParam);
  pDevice->stDownloadRecord.SetRecordTime(range.dwStartTime, range.dwEndTime);
  EndAnswer("CDeviceManager::OnCmdGetRecordTimeRange", *pDevice);
}
