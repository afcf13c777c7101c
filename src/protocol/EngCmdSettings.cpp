// The online engine's settings requests with codes of their own.
#include "log/DebugLog.h"
#include "protocol/CmdMail.h"
#include "protocol/CmdNetwork.h"
#include "protocol/CmdPatrol.h"
#include "protocol/CmdRecording.h"
#include "protocol/CmdSystem.h"
#include "protocol/EngCmd.h"

// Each empty-body request below sends only its code and the camera's id, and returns SendCommand's
// result. Any answer arrives later through DispatchCmd's code table as an event.
bool CEngCmd::Cmd_GetNTP(uint32_t dwDVIPID) { return SendCommand(CMD_GET_NTP, dwDVIPID, {}); }
bool CEngCmd::Cmd_GetRecordInfo(uint32_t dwDVIPID) { return SendCommand(CMD_GET_RECORD_INFO, dwDVIPID, {}); }

// The SD and NAS recording requests take the same RecordSettings type but use different body
// builders and codes. A settings object meant for one target will not be encoded in the other's
// layout.
bool CEngCmd::Cmd_SetRecordInfo(uint32_t dwDVIPID, const RecordSettings& settings) {
  return SendCommand(CMD_SET_RECORD_INFO, dwDVIPID, BuildSdRecordSettingsBody(settings));
}

bool CEngCmd::Cmd_GetRecordNasInfo(uint32_t dwDVIPID) {
  return SendCommand(CMD_GET_RECORD_NAS_INFO, dwDVIPID, {});
}

bool CEngCmd::Cmd_SetRecordNasInfo(uint32_t dwDVIPID, const RecordSettings& settings) {
  return SendCommand(CMD_SET_RECORD_NAS_INFO, dwDVIPID, BuildNasRecordSettingsBody(settings));
}

bool CEngCmd::Cmd_GetSDInfo(uint32_t dwDVIPID) { return SendCommand(CMD_GET_SD_INFO, dwDVIPID, {}); }
bool CEngCmd::Cmd_SDCardCommand(uint32_t dwDVIPID) { return SendCommand(CMD_SD_CARD, dwDVIPID, {}); }

// The flag becomes a one-byte body of 1 or 0. The span points at the local byte, so it lives only
// for the duration of this call.
bool CEngCmd::Cmd_SDRecordSwitch(uint32_t dwDVIPID, bool bStart) {
  const uint8_t byOn = bStart ? 1 : 0;
  return SendCommand(CMD_SD_RECORD_SWITCH, dwDVIPID, {&byOn, 1});
}

bool CEngCmd::Cmd_GetMailInfo(uint32_t dwDVIPID) { return SendCommand(CMD_GET_MAIL_INFO, dwDVIPID, {}); }

bool CEngCmd::Cmd_SetMailInfo(uint32_t dwDVIPID, const MailInfo& mail) {
  return SendCommand(CMD_SET_MAIL_INFO, dwDVIPID, BuildMailInfoBody(mail));
}

bool CEngCmd::Cmd_GetDoInfo(uint32_t dwDVIPID) { return SendCommand(CMD_GET_DO_INFO, dwDVIPID, {}); }

bool CEngCmd::Cmd_SetDoInfo(uint32_t dwDVIPID, const DoInfo& info) {
  return SendCommand(CMD_SET_DO_INFO, dwDVIPID, BuildDoInfoBody(info));
}

bool CEngCmd::Cmd_GetUpnpStatus(uint32_t dwDVIPID) { return SendCommand(CMD_GET_UPNP_STATUS, dwDVIPID, {}); }

bool CEngCmd::Cmd_SetUpnp(uint32_t dwDVIPID, bool bOn) {
  const uint8_t byOn = bOn ? 1 : 0;
  return SendCommand(CMD_SET_UPNP, dwDVIPID, {&byOn, 1});
}

// The operation and value go to BuildCameraPortBody unchanged. Their meaning is fixed by that
// builder and the camera.
bool CEngCmd::Cmd_CameraPort(uint32_t dwDVIPID, uint16_t usOperation, uint16_t usValue) {
  return SendCommand(CMD_CAMERA_PORT, dwDVIPID, BuildCameraPortBody(usOperation, usValue));
}

// Only this request refuses id 0, returning false without sending anything. The body is one byte:
// 1 for wired, 0 for the other interface.
bool CEngCmd::Cmd_GetNetworkExtend(uint32_t dwDVIPID, bool bWired) {
  if (dwDVIPID == 0) return false;
  const uint8_t byWired = bWired ? 1 : 0;
  return SendCommand(CMD_NETWORK_EXTEND, dwDVIPID, {&byWired, 1});
}

// Setting and querying the patrol schedule share one code. The body from BuildPatrolScheduleBody
// or BuildPatrolQueryBody is all that tells them apart.
bool CEngCmd::Cmd_AutoScanSchedule(uint32_t dwDVIPID, PatrolSchedule& schedule) {
  return SendCommand(CMD_AUTO_SCAN_SCHEDULE, dwDVIPID, BuildPatrolScheduleBody(schedule));
}

bool CEngCmd::Cmd_QueryAutoScanSchedule(uint32_t dwDVIPID) {
  return SendCommand(CMD_AUTO_SCAN_SCHEDULE, dwDVIPID, BuildPatrolQueryBody());
}

bool CEngCmd::Cmd_GetFrameRange(uint32_t dwDVIPID) { return SendCommand(CMD_GET_FRAME_RANGE, dwDVIPID, {}); }

bool CEngCmd::Cmd_SnapshotAccount(uint32_t dwDVIPID, const SnapshotAccountSettings& settings) {
  return SendCommand(CMD_SNAPSHOT_ACCOUNT, dwDVIPID, BuildSnapshotAccountBody(settings));
}

bool CEngCmd::Cmd_GetRTMPStreamName(uint32_t dwDVIPID) {
  TraceOut(0, "CEngCmd::Cmd_GetRTMPStreamName dwDestID %d \n", dwDVIPID);
  return SendCommand(CMD_GET_RTMP, dwDVIPID, {});
}

bool CEngCmd::Cmd_SetRTMPStreamName(uint32_t dwDVIPID, const RtmpSettings& rtmp) {
  return SendCommand(CMD_SET_RTMP, dwDVIPID, BuildRtmpBody(rtmp));
}

bool CEngCmd::Cmd_Dome(uint32_t dwDVIPID, uint8_t byOperation, uint8_t byAddress, uint16_t usBaudRate) {
  return SendCommand(CMD_DOME, dwDVIPID, BuildDomeBody(byOperation, byAddress, usBaudRate));
}

// The fixed extent of 16 on both spans makes the compiler reject passwords of any other length.
// The builder therefore never sees a short buffer.
bool CEngCmd::Cmd_ChangePassword(uint32_t dwDVIPID, std::span<const uint8_t, 16> oldPassword,
                                 std::span<const uint8_t, 16> newPassword) {
  return SendCommand(CMD_CHANGE_PASSWORD, dwDVIPID, BuildPasswordChangeBody(oldPassword, newPassword));
}

// The name is passed as a UTF-8 view together with the recorder flag. Any encoding or length limit
// is applied by BuildSetNameBody.
bool CEngCmd::Cmd_SetCameraName(uint32_t dwDVIPID, std::string_view szNameUtf8, bool bRecorder) {
  return SendCommand(CMD_SET_NAME, dwDVIPID, BuildSetNameBody(szNameUtf8, bRecorder));
}

// The mode byte itself is the one-byte body, sent without any check of its value.
bool CEngCmd::Cmd_DServerMode(uint32_t dwDVIPID, uint8_t byMode) {
  return SendCommand(CMD_DSERVER_MODE, dwDVIPID, {&byMode, 1});
}

bool CEngCmd::Cmd_DServerMode2(uint32_t dwDVIPID) { return SendCommand(CMD_DSERVER_MODE2, dwDVIPID, {}); }
