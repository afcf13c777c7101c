// The device manager's handlers of the camera's settings reports: each stores its record in the
// camera's DeviceInfo and sets the record's query-done flag.
#include "device/CameraTypes.h"
#include "device/DeviceManager.h"
#include "device/NotifyManager.h"
#include "device/RtspEndpoint.h"
#include "log/DebugLog.h"
#include "protocol/EngCmd.h"
#include "protocol/EngCmdEvents.h"
#include "protocol/OnlineRecords.h"

namespace {

// OnCmdAutoScanSchedule compares the report's byOperation with this: any other value, such as 0,
// has its schedule copied into stPatrolSchedule, while this one only looks the camera up.
constexpr uint8_t PATROL_OPERATION_SET = 1;

}  // namespace

// The mask after the camera id names the camera kinds the answer may belong to. The UPnP,
// network-extension, frame-range, preset, scan-state, patrol and port reports and the NTP report
// use CAMERA_MASK_TOP_LEVEL. Every other report here uses CAMERA_MASK_VIDEO, so changing a
// handler's mask changes which cameras its answer can reach.
void CDeviceManager::OnCmdGetUpnpState(uintptr_t uValue, const UpnpStatus& status) {
  StoreAnswer("CDeviceManager::OnCmdGetUpnpState", IdOf(uValue), CAMERA_MASK_TOP_LEVEL, status,
              &DeviceInfo::stUpnpStatus, &QueryDoneFlags::bCmdGetUpnpStatus);
}

// The report goes only to the selected camera's details, and only while someone listens; every
// other answer gets the one level-2 line.
void CDeviceManager::OnCmdGetNetworkExtend(uintptr_t uValue, const NetworkExtendReport& report) {
  VLOG(4, "CDeviceManager::OnCmdGetNetworkExtend: beg { id:%d", static_cast<int>(IdOf(uValue)));
  DeviceInfo* pDevice = GetDevice(IdOf(uValue), CAMERA_MASK_TOP_LEVEL);
  // All three refusals share the same level-2 line, so its "pDevice == NULL" text also covers an
  // unselected camera and a missing listener. Checking IsRegistered first matters because Notify
  // reports an assertion for an id that was never registered.
  if (pDevice == nullptr || pDevice != m_pDevice ||
      !m_notify.IsRegistered(DWORD_NOTIFYID_CAMERA_NETWORK_EXTEND)) {
    VLOG(2, "CDeviceManager::OnCmdGetNetworkExtend: end } pDevice == NULL");
    return;
  }
  // The report is handed to listeners and kept nowhere in DeviceInfo, so a listener must copy what
  // it needs during the call. The const_cast only fits Notify's void* parameter.
  m_notify.Notify(DWORD_NOTIFYID_CAMERA_NETWORK_EXTEND, const_cast<NetworkExtendReport*>(&report));
  EndAnswer("CDeviceManager::OnCmdGetNetworkExtend", *pDevice);
}

void CDeviceManager::OnCmdGetFrameRange(uintptr_t uValue, const FrameRangeTable& table) {
  StoreAnswer("CDeviceManager::OnCmdGetFrameRange", IdOf(uValue), CAMERA_MASK_TOP_LEVEL, table,
              &DeviceInfo::stFrameRange, &QueryDoneFlags::bCmdGetFrameRange);
}

void CDeviceManager::OnCmdGetPreset(uintptr_t uValue, const PresetList& list) {
  // Only the dwPresetInfo word of the list is kept, not the whole PresetList.
  StoreAnswer("CDeviceManager::OnCmdGetPreset", IdOf(uValue), CAMERA_MASK_TOP_LEVEL, list.dwPresetInfo,
              &DeviceInfo::dwPresetInfo, &QueryDoneFlags::bCmdGetPreset);
}

// The automatic-scan and time-format reports carry the word in wParam and the camera id in lParam.
void CDeviceManager::OnCmdQuaryAutoScan(WPARAM wParam, LPARAM lParam) {
  // The word is narrowed to 8 bits, so a wParam of 0x101 would be stored as 1. The time-format
  // handler below does the same, but it looks the camera up under CAMERA_MASK_VIDEO.
  StoreAnswer("CDeviceManager::OnCmdQuaryAutoScan", IdOf(static_cast<uintptr_t>(lParam)),
              CAMERA_MASK_TOP_LEVEL, static_cast<uint8_t>(wParam), &DeviceInfo::bScanning,
              &QueryDoneFlags::bCmdQuaryAutoScan);
}

void CDeviceManager::OnCmdGetTimeFormat(WPARAM wParam, LPARAM lParam) {
  StoreAnswer("CDeviceManager::OnCmdGetTimeFormat", IdOf(static_cast<uintptr_t>(lParam)), CAMERA_MASK_VIDEO,
              static_cast<uint8_t>(wParam), &DeviceInfo::bTimeFormat, &QueryDoneFlags::bCmdGetTimeFormat);
}

void CDeviceManager::OnCmdGetAlarmTime(uintptr_t uValue, const AlarmTime& alarm) {
  StoreAnswer("CDeviceManager::OnCmdGetAlarmTime", IdOf(uValue), CAMERA_MASK_VIDEO, alarm,
              &DeviceInfo::stAlarmTime, &QueryDoneFlags::bCmdGetAlarmTime);
}

void CDeviceManager::OnCmdAutoScanSchedule(uintptr_t uValue, const PatrolSchedule& schedule) {
  // Only a byOperation equal to 1 takes the branch below.
  if (schedule.byOperation != PATROL_OPERATION_SET) {
    StoreAnswer("CDeviceManager::OnCmdAutoScanSchedule", IdOf(uValue), CAMERA_MASK_TOP_LEVEL, schedule,
                &DeviceInfo::stPatrolSchedule, &QueryDoneFlags::bCmdAutoScanSchedule);
    return;
  }
  // The acknowledgement of a set carries no schedule.
  if (BeginAnswer("CDeviceManager::OnCmdAutoScanSchedule", IdOf(uValue), CAMERA_MASK_TOP_LEVEL) != nullptr)
    VLOG(4, "CDeviceManager::OnCmdAutoScanSchedule: end } pParam->byOperation == 1");
}

// A camera whose capability is not known yet is asked for its configuration again.
void CDeviceManager::OnCmdGetVideoReport(uintptr_t uValue, const VideoReport& report) {
  const uint32_t dwDVIPID = IdOf(uValue);
  DeviceInfo* pDevice = BeginAnswer("CDeviceManager::OnCmdGetVideoReport", dwDVIPID, CAMERA_MASK_VIDEO);
  if (pDevice == nullptr) return;
  if (pDevice->enCameraType == PARENT) ASSERT_REPORT("CDeviceManager::OnCmdGetVideoReport: PARENT");
  pDevice->stVideoReport = report;
  pDevice->stQueryDone.bCmdGetVideoReport = 1;
  // For a CHILD the parent's bCmdGetSensorCap decides, and for other kinds the camera's own flag
  // does. A child whose parent is not found triggers no reload.
  const DeviceInfo* pCapabilityOwner = pDevice->enCameraType == CHILD ? GetParentDevice(dwDVIPID) : pDevice;
  if (pCapabilityOwner != nullptr && !pCapabilityOwner->stQueryDone.bCmdGetSensorCap)
    m_engCmd.Cmd_LoadConfig(dwDVIPID);
  EndAnswer("CDeviceManager::OnCmdGetVideoReport", *pDevice);
}

void CDeviceManager::OnCmdGetRtspVideoReport(uintptr_t uValue, const RtspReport& report) {
  DeviceInfo* pDevice =
      BeginAnswer("CDeviceManager::OnCmdGetRtspVideoReport", IdOf(uValue), CAMERA_MASK_VIDEO);
  if (pDevice == nullptr) return;
  if (pDevice->enCameraType == PARENT) ASSERT_REPORT("CDeviceManager::OnCmdGetRtspVideoReport: PARENT");
  // The RTSP report gets the same lookup, PARENT check, store and flag as the video report above,
  // but it never asks for a configuration reload.
  pDevice->stRtspReport = report;
  pDevice->stQueryDone.bCmdGetRtsp = 1;
  EndAnswer("CDeviceManager::OnCmdGetRtspVideoReport", *pDevice);
}

// The live view plays only a known stream port (its recorder's for a channel), whatever the answer's
// flag says: a live view that waits for it starts once it is known, and a changed port restarts the
// camera's video.
void CDeviceManager::OnCmdGetPort(uintptr_t uValue, const CameraPortInfo& port) {
  // The endpoint exists only while a camera is selected in real-time play; otherwise it is
  // nullopt, whatever port was stored.
  const auto selectedEndpoint = [this] {
    return m_pDevice != nullptr && m_enPlayType == PT_REALTIME ? KnownRtspEndpoint(*this, *m_pDevice)
                                                               : std::nullopt;
  };
  // It is taken before the store so that the comparison below sees exactly what this answer
  // changed.
  const std::optional<RtspEndpoint> before = selectedEndpoint();
  DeviceInfo* pDevice = StoreAnswer("CDeviceManager::OnCmdGetPort", IdOf(uValue), CAMERA_MASK_TOP_LEVEL, port,
                                    &DeviceInfo::stCameraPort, &QueryDoneFlags::bCmdGetCameraPort);
  // An answer that leaves the endpoint as it was does nothing more. A port answer for an
  // unselected camera is one such case.
  if (pDevice == nullptr || selectedEndpoint() == before) return;
  // An endpoint that existed before and has now changed or vanished restarts the video. One that
  // only now became known starts the live view: the play type travels as the pointer's value.
  if (before)
    RestartVideo(0);
  else
    m_notify.Notify(DWORD_NOTIFYID_VIDEO_START, reinterpret_cast<void*>(uintptr_t{PT_REALTIME}));
}

void CDeviceManager::OnCmdGetNTP(uintptr_t uValue, const NtpInfo& ntp) {
  StoreAnswer("CDeviceManager::OnCmdGetNTP", IdOf(uValue), CAMERA_MASK_TOP_LEVEL, ntp, &DeviceInfo::stNtpInfo,
              &QueryDoneFlags::bCmdGetNTP);
}

void CDeviceManager::OnCmdGetMotionParam(uintptr_t uValue, const MotionParam& motion) {
  // Motion, snapshot-server, mail, DO and the recording reports below each copy the whole struct
  // into their own DeviceInfo field.
  StoreAnswer("CDeviceManager::OnCmdGetMotionParam", IdOf(uValue), CAMERA_MASK_VIDEO, motion,
              &DeviceInfo::stMotionParam, &QueryDoneFlags::bCmdGetMotion);
}

void CDeviceManager::OnCmdGetSnapshotServer(uintptr_t uValue, const SnapshotServerInfo& server) {
  StoreAnswer("CDeviceManager::OnCmdGetSnapshotServer", IdOf(uValue), CAMERA_MASK_VIDEO, server,
              &DeviceInfo::stSnapshotServer, &QueryDoneFlags::bCmdGetSnapshotServer);
}

void CDeviceManager::OnCmdGetMail(uintptr_t uValue, const MailInfo& mail) {
  StoreAnswer("CDeviceManager::OnCmdGetMail", IdOf(uValue), CAMERA_MASK_VIDEO, mail, &DeviceInfo::stMailInfo,
              &QueryDoneFlags::bCmdGetMailInfo);
}

void CDeviceManager::OnCmdGetDo(uintptr_t uValue, const DoInfo& info) {
  StoreAnswer("CDeviceManager::OnCmdGetDo", IdOf(uValue), CAMERA_MASK_VIDEO, info, &DeviceInfo::stDoInfo,
              &QueryDoneFlags::bCmdGetDoInfo);
}

void CDeviceManager::OnCmdGetRecordInfo(uintptr_t uValue, const RecordSettings& settings) {
  StoreAnswer("CDeviceManager::OnCmdGetRecordInfo", IdOf(uValue), CAMERA_MASK_VIDEO, settings,
              &DeviceInfo::stRecordSD, &QueryDoneFlags::bCmdGetRecordSD);
}

void CDeviceManager::OnCmdGetSDInfo(uintptr_t uValue, const SDInfo& info) {
  StoreAnswer("CDeviceManager::OnCmdGetSDInfo", IdOf(uValue), CAMERA_MASK_VIDEO, info, &DeviceInfo::stSDInfo,
              &QueryDoneFlags::bCmdGetSDInfo);
}

void CDeviceManager::OnCmdGetRecordNasInfo(uintptr_t uValue, const RecordSettings& settings) {
  // The NAS and SD recording answers share RecordSettings but fill separate fields (stRecordNas
  // and stRecordSD) and set separate flags, so one answer never marks the other as done.
  StoreAnswer("CDeviceManager::OnCmdGetRecordNasInfo", IdOf(uValue), CAMERA_MASK_VIDEO, settings,
              &DeviceInfo::stRecordNas, &QueryDoneFlags::bCmdGetRecordNas);
}
