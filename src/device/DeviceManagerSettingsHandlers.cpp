// The device manager's handlers of the camera's settings reports: each stores its record in the
// camera's DeviceInfo and sets the record's query-done flag.
#include "device/DeviceManager.h"
#include "device/NotifyManager.h"
#include "log/DebugLog.h"
#include "protocol/EngCmd.h"
#include "protocol/EngCmdEvents.h"
#include "protocol/OnlineRecords.h"

namespace {

constexpr uint8_t PATROL_OPERATION_SET = 1;

}  // namespace

void CDeviceManager::OnCmdGetUpnpState(WPARAM wParam, LPARAM lParam) {
  StoreAnswer("CDeviceManager::OnCmdGetUpnpState", IdOf(wParam), CAMERA_MASK_TOP_LEVEL,
              EventRecordOf<EVT_UPNP_STATE>(wParam, lParam), &DeviceInfo::stUpnpStatus,
              &QueryDoneFlags::bCmdGetUpnpStatus);
}

// The report goes only to the selected camera's details, and only while someone listens; every
// other answer gets the one level-2 line.
void CDeviceManager::OnCmdGetNetworkExtend(WPARAM wParam, LPARAM lParam) {
  VLOG(4, "CDeviceManager::OnCmdGetNetworkExtend: beg { id:%d", static_cast<int>(IdOf(wParam)));
  DeviceInfo* pDevice = GetDevice(IdOf(wParam), CAMERA_MASK_TOP_LEVEL);
  if (pDevice == nullptr || pDevice != m_pDevice ||
      !m_notify.IsRegistered(DWORD_NOTIFYID_CAMERA_NETWORK_EXTEND)) {
    VLOG(2, "CDeviceManager::OnCmdGetNetworkExtend: end } pDevice == NULL");
    return;
  }
  m_notify.Notify(DWORD_NOTIFYID_CAMERA_NETWORK_EXTEND,
                  const_cast<NetworkExtendReport*>(&EventRecordOf<EVT_NETWORK_EXTEND>(wParam, lParam)));
  EndAnswer("CDeviceManager::OnCmdGetNetworkExtend", *pDevice);
}

void CDeviceManager::OnCmdGetFrameRange(WPARAM wParam, LPARAM lParam) {
  StoreAnswer("CDeviceManager::OnCmdGetFrameRange", IdOf(wParam), CAMERA_MASK_TOP_LEVEL,
              EventRecordOf<EVT_FRAME_RANGE>(wParam, lParam), &DeviceInfo::stFrameRange,
              &QueryDoneFlags::bCmdGetFrameRange);
}

void CDeviceManager::OnCmdGetPreset(WPARAM wParam, LPARAM lParam) {
  StoreAnswer("CDeviceManager::OnCmdGetPreset", IdOf(wParam), CAMERA_MASK_TOP_LEVEL,
              EventRecordOf<EVT_PRESET_LIST>(wParam, lParam).dwPresetInfo, &DeviceInfo::dwPresetInfo,
              &QueryDoneFlags::bCmdGetPreset);
}

// The automatic-scan and time-format reports carry the word in wParam and the camera id in lParam.
void CDeviceManager::OnCmdQuaryAutoScan(WPARAM wParam, LPARAM lParam) {
  StoreAnswer("CDeviceManager::OnCmdQuaryAutoScan", IdOf(static_cast<uintptr_t>(lParam)),
              CAMERA_MASK_TOP_LEVEL, static_cast<uint8_t>(wParam), &DeviceInfo::bScanning,
              &QueryDoneFlags::bCmdQuaryAutoScan);
}

void CDeviceManager::OnCmdGetTimeFormat(WPARAM wParam, LPARAM lParam) {
  StoreAnswer("CDeviceManager::OnCmdGetTimeFormat", IdOf(static_cast<uintptr_t>(lParam)), CAMERA_MASK_VIDEO,
              static_cast<uint8_t>(wParam), &DeviceInfo::bTimeFormat, &QueryDoneFlags::bCmdGetTimeFormat);
}

void CDeviceManager::OnCmdGetAlarmTime(WPARAM wParam, LPARAM lParam) {
  StoreAnswer("CDeviceManager::OnCmdGetAlarmTime", IdOf(static_cast<uintptr_t>(lParam)), CAMERA_MASK_VIDEO,
              EventRecordOf<EVT_ALARM_TIME>(wParam, lParam), &DeviceInfo::stAlarmTime,
              &QueryDoneFlags::bCmdGetAlarmTime);
}

void CDeviceManager::OnCmdAutoScanSchedule(WPARAM wParam, LPARAM lParam) {
  const PatrolSchedule& schedule = EventRecordOf<EVT_PATROL_SCHEDULE>(wParam, lParam);
  if (schedule.byOperation != PATROL_OPERATION_SET) {
    StoreAnswer("CDeviceManager::OnCmdAutoScanSchedule", IdOf(wParam), CAMERA_MASK_TOP_LEVEL, schedule,
                &DeviceInfo::stPatrolSchedule, &QueryDoneFlags::bCmdAutoScanSchedule);
    return;
  }
  // The acknowledgement of a set carries no schedule.
  if (BeginAnswer("CDeviceManager::OnCmdAutoScanSchedule", IdOf(wParam), CAMERA_MASK_TOP_LEVEL) != nullptr)
    VLOG(4, "CDeviceManager::OnCmdAutoScanSchedule: end } pParam->byOperation == 1");
}

// A camera whose capability is not known yet is asked for its configuration again.
void CDeviceManager::OnCmdGetVideoReport(WPARAM wParam, LPARAM lParam) {
  const uint32_t dwDVIPID = IdOf(wParam);
  DeviceInfo* pDevice = BeginAnswer("CDeviceManager::OnCmdGetVideoReport", dwDVIPID, CAMERA_MASK_VIDEO);
  if (pDevice == nullptr) return;
  if (pDevice->enCameraType == PARENT) ASSERT_REPORT("CDeviceManager::OnCmdGetVideoReport: PARENT");
  pDevice->stVideoReport = EventRecordOf<EVT_VIDEO_REPORT>(wParam, lParam);
  pDevice->stQueryDone.bCmdGetVideoReport = 1;
  const DeviceInfo* pCapabilityOwner = pDevice->enCameraType == CHILD ? GetParentDevice(dwDVIPID) : pDevice;
  if (pCapabilityOwner != nullptr && !pCapabilityOwner->stQueryDone.bCmdGetSensorCap)
    m_engCmd.Cmd_LoadConfig(dwDVIPID);
  EndAnswer("CDeviceManager::OnCmdGetVideoReport", *pDevice);
}

void CDeviceManager::OnCmdGetRtspVideoReport(WPARAM wParam, LPARAM lParam) {
  DeviceInfo* pDevice =
      BeginAnswer("CDeviceManager::OnCmdGetRtspVideoReport", IdOf(wParam), CAMERA_MASK_VIDEO);
  if (pDevice == nullptr) return;
  if (pDevice->enCameraType == PARENT) ASSERT_REPORT("CDeviceManager::OnCmdGetRtspVideoReport: PARENT");
  pDevice->stRtspReport = EventRecordOf<EVT_RTSP_REPORT>(wParam, lParam);
  pDevice->stQueryDone.bCmdGetRtsp = 1;
  EndAnswer("CDeviceManager::OnCmdGetRtspVideoReport", *pDevice);
}

// A port record with flag 0 restarts the selected camera's video, whichever camera answered.
void CDeviceManager::OnCmdGetPort(WPARAM wParam, LPARAM lParam) {
  DeviceInfo* pDevice = StoreAnswer("CDeviceManager::OnCmdGetPort", IdOf(wParam), CAMERA_MASK_TOP_LEVEL,
                                    EventRecordOf<EVT_PORT>(wParam, lParam), &DeviceInfo::stCameraPort,
                                    &QueryDoneFlags::bCmdGetCameraPort);
  if (pDevice != nullptr && m_pDevice != nullptr && pDevice->stCameraPort.dwFlag == 0) RestartVideo(0);
}

void CDeviceManager::OnCmdGetNTP(WPARAM wParam, LPARAM lParam) {
  StoreAnswer("CDeviceManager::OnCmdGetNTP", IdOf(wParam), CAMERA_MASK_TOP_LEVEL,
              EventRecordOf<EVT_NTP>(wParam, lParam), &DeviceInfo::stNtpInfo, &QueryDoneFlags::bCmdGetNTP);
}

void CDeviceManager::OnCmdGetMotionParam(WPARAM wParam, LPARAM lParam) {
  StoreAnswer("CDeviceManager::OnCmdGetMotionParam", IdOf(wParam), CAMERA_MASK_VIDEO,
              EventRecordOf<EVT_MOTION_PARAM>(wParam, lParam), &DeviceInfo::stMotionParam,
              &QueryDoneFlags::bCmdGetMotion);
}

void CDeviceManager::OnCmdGetSnapshotServer(WPARAM wParam, LPARAM lParam) {
  StoreAnswer("CDeviceManager::OnCmdGetSnapshotServer", IdOf(wParam), CAMERA_MASK_VIDEO,
              EventRecordOf<EVT_SNAPSHOT_SERVER>(wParam, lParam), &DeviceInfo::stSnapshotServer,
              &QueryDoneFlags::bCmdGetSnapshotServer);
}

void CDeviceManager::OnCmdGetMail(WPARAM wParam, LPARAM lParam) {
  StoreAnswer("CDeviceManager::OnCmdGetMail", IdOf(wParam), CAMERA_MASK_VIDEO,
              EventRecordOf<EVT_MAIL>(wParam, lParam), &DeviceInfo::stMailInfo,
              &QueryDoneFlags::bCmdGetMailInfo);
}

void CDeviceManager::OnCmdGetDo(WPARAM wParam, LPARAM lParam) {
  StoreAnswer("CDeviceManager::OnCmdGetDo", IdOf(wParam), CAMERA_MASK_VIDEO,
              EventRecordOf<EVT_DO>(wParam, lParam), &DeviceInfo::stDoInfo, &QueryDoneFlags::bCmdGetDoInfo);
}

void CDeviceManager::OnCmdGetRecordInfo(WPARAM wParam, LPARAM lParam) {
  StoreAnswer("CDeviceManager::OnCmdGetRecordInfo", IdOf(wParam), CAMERA_MASK_VIDEO,
              EventRecordOf<EVT_RECORD_INFO>(wParam, lParam), &DeviceInfo::stRecordSD,
              &QueryDoneFlags::bCmdGetRecordSD);
}

void CDeviceManager::OnCmdGetSDInfo(WPARAM wParam, LPARAM lParam) {
  StoreAnswer("CDeviceManager::OnCmdGetSDInfo", IdOf(wParam), CAMERA_MASK_VIDEO,
              EventRecordOf<EVT_SD_INFO>(wParam, lParam), &DeviceInfo::stSDInfo,
              &QueryDoneFlags::bCmdGetSDInfo);
}

void CDeviceManager::OnCmdGetRecordNasInfo(WPARAM wParam, LPARAM lParam) {
  StoreAnswer("CDeviceManager::OnCmdGetRecordNasInfo", IdOf(wParam), CAMERA_MASK_VIDEO,
              EventRecordOf<EVT_RECORD_NAS>(wParam, lParam), &DeviceInfo::stRecordNas,
              &QueryDoneFlags::bCmdGetRecordNas);
}
