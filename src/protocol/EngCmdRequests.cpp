// The online engine's requests for media control, audio, version and the viewer commands.
#include <algorithm>

#include "log/DebugLog.h"
#include "protocol/CmdMedia.h"
#include "protocol/EngCmd.h"

// Sends the media, audio, version and viewer requests. Each builds its body with a builder from
// the Cmd*.h families and passes it to SendCommand under one command code. The false result comes
// from that code when nothing was sent. The viewer requests all funnel through Cmd_ViewerCommand,
// and the PTZ ones pass first through Cmd_PTZCommand, which packs a command word with optional
// data. Start-video alone reads the camera's list entry before building its body.
bool CEngCmd::Cmd_StartVideo(std::span<const uint8_t, 16> proof, uint32_t dwDVIPID, uint32_t dwStreamKind,
                             bool bSecond) {
  TraceOut(0, "CEngCmd::Cmd_StartVideo \n");
  // Looked up first because the body needs the address of the socket the camera's media arrives
  // on. That address comes from the entry's socket message, so an unlisted camera returns false
  // before anything is built.
  const CameraItem* pItem = FindItemById(dwDVIPID, false);
  if (pItem == nullptr) return false;
  const uint32_t dwMediaIp = m_sockets.GetListenIp(pItem->uSocketMessage);
  return SendCommand(CMD_START_VIDEO, dwDVIPID, BuildStartVideoBody(proof, dwMediaIp, dwStreamKind, bSecond));
}

bool CEngCmd::Cmd_StopVideo(std::span<const uint8_t, 16> proof, uint32_t dwDVIPID) {
  return SendCommand(CMD_STOP_VIDEO, dwDVIPID, BuildStopVideoBody(proof));
}

bool CEngCmd::Cmd_AudioData(uint32_t dwDVIPID, std::span<const uint8_t> data) {
  // Oversized frames are refused before the sequence number is taken. For example, a 481-byte
  // frame returns false and leaves m_usAudioSequence unchanged.
  if (data.size() > AUDIO_MAX_BYTES) return false;
  // The counter advances on every call that reaches the builder, even when SendCommand then finds
  // no camera. Being 16 bits, it wraps from 65535 to 0.
  return SendCommand(CMD_AUDIO_DATA, dwDVIPID, BuildAudioBody(m_usAudioSequence++, dwDVIPID, data));
}

// The version request has an empty body.
bool CEngCmd::Cmd_GetVersion(uint32_t dwDVIPID) { return SendCommand(CMD_GET_VERSION, dwDVIPID, {}); }

bool CEngCmd::Cmd_ViewerCommand(uint32_t dwDVIPID, const ViewerCommandBody& body) {
  // Every viewer-family request below ends here, so they all share the code CMD_VIEWER and differ
  // only in the body's content.
  return SendCommand(CMD_VIEWER, dwDVIPID, body);
}

bool CEngCmd::Cmd_SetImageParam(uint32_t dwDVIPID, uint8_t byParameter, uint8_t byValue) {
  return Cmd_ViewerCommand(dwDVIPID, ViewerImageParam(byParameter, byValue));
}

bool CEngCmd::Cmd_PTZCommand(uint32_t dwDVIPID, uint32_t dwCommand, std::span<const uint8_t> data) {
  // The data defaults to empty, so plain PTZ words such as stop or scan carry no payload.
  return Cmd_ViewerCommand(dwDVIPID, ViewerPtzCommand(dwCommand, data));
}

bool CEngCmd::Cmd_PTZMove(uint32_t dwDVIPID, PtzAction enAction, uint8_t byHorizontalSpeed,
                          uint8_t byVerticalSpeed) {
  // Direction and both speeds are packed into the one command word by PtzMoveWord.
  return Cmd_PTZCommand(dwDVIPID, PtzMoveWord(enAction, byHorizontalSpeed, byVerticalSpeed));
}

bool CEngCmd::Cmd_PTZStop(uint32_t dwDVIPID) { return Cmd_PTZCommand(dwDVIPID, PTZ_STOP); }

bool CEngCmd::Cmd_PTZScan(uint32_t dwDVIPID, bool bStart) {
  return Cmd_PTZCommand(dwDVIPID, bStart ? PTZ_SCAN_START : PTZ_SCAN_STOP);
}

bool CEngCmd::Cmd_PTZGotoPreset(uint32_t dwDVIPID, uint16_t usIndex) {
  // The index is ORed into the command word. Any bit of usIndex that PTZ_GOTO_PRESET also sets
  // changes the command rather than the index.
  return Cmd_PTZCommand(dwDVIPID, PTZ_GOTO_PRESET | usIndex);
}

bool CEngCmd::Cmd_PTZPresetName(uint32_t dwDVIPID, uint16_t usNumber, std::string_view szNameUtf8) {
  // An empty name selects the delete command, with the number ORed in the same way, and sends no
  // data.
  if (szNameUtf8.empty()) return Cmd_PTZCommand(dwDVIPID, PTZ_DELETE_PRESET_NAME | usNumber);
  const auto* pName = reinterpret_cast<const uint8_t*>(szNameUtf8.data());
  // The data is cut to PTZ_DATA_BYTES with no terminator added. For example, a 20-byte name sends
  // bytes 0 to 15 only, and a 5-byte name sends its 5 bytes.
  return Cmd_PTZCommand(dwDVIPID, PTZ_SET_PRESET_NAME | usNumber,
                        {pName, std::min(szNameUtf8.size(), PTZ_DATA_BYTES)});
}

bool CEngCmd::Cmd_PTZQueryPreset(uint32_t dwDVIPID) {
  return Cmd_ViewerCommand(dwDVIPID, ViewerPTZQueryPreset());
}

bool CEngCmd::Cmd_QueryCapability(uint32_t dwDVIPID) {
  // The query carries m_ulLocalIp, which is 0 until the engine has been given its local address.
  return Cmd_ViewerCommand(dwDVIPID, ViewerQueryCapability(m_ulLocalIp));
}

bool CEngCmd::Cmd_SensorCommand(uint32_t dwDVIPID, uint8_t byA, uint8_t byB, uint8_t byC, uint32_t dwValue) {
  return Cmd_ViewerCommand(dwDVIPID, ViewerSensor(byA, byB, byC, dwValue));
}

bool CEngCmd::SensorControl8(uint32_t dwDVIPID) {
  return Cmd_ViewerCommand(dwDVIPID, ViewerSensorControl8());
}
bool CEngCmd::SensorControl13(uint32_t dwDVIPID) {
  return Cmd_ViewerCommand(dwDVIPID, ViewerSensorControl13());
}

bool CEngCmd::Cmd_SetMicSpeaker(uint32_t dwDVIPID, uint8_t byVolume, uint32_t dwSwitch, uint32_t dwFurther) {
  return Cmd_ViewerCommand(dwDVIPID, ViewerMicSpeaker(byVolume, dwSwitch, dwFurther));
}

bool CEngCmd::Cmd_SetTimeDisplay(uint32_t dwDVIPID, bool bShown) {
  return Cmd_ViewerCommand(dwDVIPID, ViewerTimeDisplay(bShown));
}

bool CEngCmd::Cmd_AudioChannelSwitch(uint32_t dwDVIPID, bool bOn, bool bListen, bool bTalk) {
  return Cmd_ViewerCommand(dwDVIPID, ViewerAudioChannel(bOn, bListen, bTalk));
}

bool CEngCmd::Cmd_LoadConfig(uint32_t dwDVIPID) { return Cmd_ViewerCommand(dwDVIPID, ViewerLoadConfig()); }
bool CEngCmd::Cmd_GetMotionParam(uint32_t dwDVIPID) {
  return Cmd_ViewerCommand(dwDVIPID, ViewerGetMotionParam());
}

bool CEngCmd::Cmd_SetMotionParam(uint32_t dwDVIPID, const MotionParam& motion) {
  return Cmd_ViewerCommand(dwDVIPID, ViewerSetMotionParam(motion));
}

bool CEngCmd::Cmd_SetClock(uint32_t dwDVIPID, const ClockTime& time) {
  return Cmd_ViewerCommand(dwDVIPID, ViewerSetClock(time));
}

bool CEngCmd::Cmd_Reboot(uint32_t dwDVIPID) { return Cmd_ViewerCommand(dwDVIPID, ViewerReboot()); }
bool CEngCmd::Cmd_GetVolume(uint32_t dwDVIPID) { return Cmd_ViewerCommand(dwDVIPID, ViewerGetVolume()); }
bool CEngCmd::Cmd_MicDialogCommand(uint32_t dwDVIPID) {
  return Cmd_ViewerCommand(dwDVIPID, ViewerMicDialog());
}
bool CEngCmd::Cmd_GetTimeFormat(uint32_t dwDVIPID) {
  return Cmd_ViewerCommand(dwDVIPID, ViewerGetTimeFormat());
}

bool CEngCmd::Cmd_SetTimeFormat(uint32_t dwDVIPID, uint8_t byFormat) {
  return Cmd_ViewerCommand(dwDVIPID, ViewerSetTimeFormat(byFormat));
}

bool CEngCmd::Cmd_ControlMotionTime(uint32_t dwDVIPID, uint32_t dwOperation, uint32_t dwStart,
                                    uint32_t dwEnd) {
  return Cmd_ViewerCommand(dwDVIPID, ViewerControlMotionTime(dwOperation, dwStart, dwEnd));
}

bool CEngCmd::Cmd_QuaryAutoScan(uint32_t dwDVIPID) {
  return Cmd_ViewerCommand(dwDVIPID, ViewerQuaryAutoScan());
}

bool CEngCmd::Cmd_ControlRTSP(uint32_t dwDVIPID, uint32_t dwOperation, uint32_t dwEnable, uint32_t dwMain,
                              uint32_t dwSub, uint32_t dwFurther) {
  // dwFurther is sent but not traced.
  TraceOut(0, "CEngCmd::Cmd_ControlRTSP id:%d, o:%d, e:%d, m:%08X, s:%08X \n", dwDVIPID, dwOperation,
           dwEnable, dwMain, dwSub);
  return Cmd_ViewerCommand(dwDVIPID, ViewerControlRTSP(dwOperation, dwEnable, dwMain, dwSub, dwFurther));
}

bool CEngCmd::Cmd_ControlSnapshotServer(uint32_t dwDVIPID, uint32_t ulOperation, uint8_t ucEnable,
                                        uint8_t ucMode, uint16_t usParam, uint32_t ulServerIP,
                                        uint32_t ulServerPort, uint32_t ulSessionMode) {
  VLOG(5,
       "CEngCmd::Cmd_ControlSnapshotServer 1 dwDestID:%x, ulOperation:%d, ucEnable:%d, ucMode:%d, usParam:%d",
       dwDVIPID, ulOperation, ucEnable, ucMode, usParam);
  VLOG(5, "CEngCmd::Cmd_ControlSnapshotServer 2 ulServerIP:%x, ulServerPort:%d, ulSessionMode:%x", ulServerIP,
       ulServerPort, ulSessionMode);
  return Cmd_ViewerCommand(dwDVIPID, ViewerControlSnapshotServer(ulOperation, ucEnable, ucMode, usParam,
                                                                 ulServerIP, ulServerPort, ulSessionMode));
}

bool CEngCmd::Cmd_SetSnapshotServer(uint32_t dwDVIPID, const SnapshotServerInfo& info) {
  // PackSnapshotServer packs enable, mode and parameter from the record. Server address, port and
  // session mode pass straight from the record, and the operation is always SNAPSHOT_OP_SET.
  const SnapshotServerPacking packed = PackSnapshotServer(info);
  return Cmd_ControlSnapshotServer(dwDVIPID, SNAPSHOT_OP_SET, packed.byEnable, packed.byMode,
                                   packed.usParameter, info.ulServerIP, info.ulServerPort,
                                   info.ulSessionMode);
}
