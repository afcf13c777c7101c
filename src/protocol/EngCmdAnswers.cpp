// The online engine's handlers of answers with codes of their own that need more than reading
// one record.
#include "lang/LanguageTable.h"
#include "log/DebugLog.h"
#include "protocol/CmdMail.h"
#include "protocol/CmdMedia.h"
#include "protocol/CmdPatrol.h"
#include "protocol/CmdRecording.h"
#include "protocol/CmdSystem.h"
#include "protocol/DiscoveryAnswer.h"
#include "protocol/EngCmd.h"
#include "protocol/EngCmdEvents.h"

void CEngCmd::ResCmd_UserScan(const DatagramContext& ctx, uint8_t byEvent) {
  // A new camera is listed only once its answer parsed whole; a truncated one leaves no record.
  CPacket body(ctx.pBody, ctx.nBodyLength);
  CameraItem* pItem = m_cameras.FindAnswering(ctx.dwDVIPID);
  if (pItem != nullptr) {
    pItem->dwClearedByAnswer = 0;
    ParseDiscoveryAnswer(body, *pItem, ctx, m_loop.GetTickCount(), GetLanguageTable().GetLanguageId());
  } else {
    CameraItem item;
    item.dwDVIPID = ctx.dwDVIPID;
    ParseDiscoveryAnswer(body, item, ctx, m_loop.GetTickCount(), GetLanguageTable().GetLanguageId());
    pItem = &m_cameras.Append(std::move(item));
  }
  Notify(byEvent, ctx.dwDVIPID, reinterpret_cast<LPARAM>(pItem));
}

void CEngCmd::ResCmd_StartVideo(const DatagramContext& ctx, uint8_t byEvent) {
  CPacket body(ctx.pBody, ctx.nBodyLength);
  StartVideoAnswer answer = ReadStartVideoAnswer(body);
  answer.dwDVIPID = ctx.dwDVIPID;
  Notify(byEvent, 0, reinterpret_cast<LPARAM>(&answer));
}

void CEngCmd::ResCmd_GetMailInfo(const DatagramContext& ctx, uint8_t byEvent) {
  CPacket body(ctx.pBody, ctx.nBodyLength);
  MailInfo mail = ReadMailInfo(body, m_mailDefaults);
  mail.dwDVIPID = ctx.dwDVIPID;
  Notify(byEvent, ctx.dwDVIPID, reinterpret_cast<LPARAM>(&mail));
}

void CEngCmd::ResCmd_GetDoInfo(const DatagramContext& ctx, uint8_t byEvent) {
  CPacket body(ctx.pBody, ctx.nBodyLength);
  DoInfo info = ReadDoInfo(body);
  info.dwDVIPID = ctx.dwDVIPID;
  VLOG(4, "CEngCmd::ResCmd_GetDoInfo: pNotify->nSize:%d", static_cast<int>(sizeof info));
  Notify(byEvent, ctx.dwDVIPID, reinterpret_cast<LPARAM>(&info));
}

void CEngCmd::ResCmd_AutoScanSchedule(const DatagramContext& ctx, uint8_t byEvent) {
  CPacket body(ctx.pBody, ctx.nBodyLength);
  const PatrolSchedule schedule = ReadPatrolSchedule(body);
  Notify(byEvent, ctx.dwDVIPID, reinterpret_cast<LPARAM>(&schedule));
}

void CEngCmd::ResCmd_GetRecordInfo(const DatagramContext& ctx, uint8_t byEvent) {
  CPacket body(ctx.pBody, ctx.nBodyLength);
  RecordSettings settings = ReadSdRecordSettings(body);
  settings.dwDVIPID = ctx.dwDVIPID;
  VLOG(4, "CEngCmd::ResCmd_GetRecordInfo: id:%d, dwSessionMode:%d, usBitrate:%d", ctx.dwDVIPID,
       settings.dwSessionMode, settings.usBitrate);
  Notify(byEvent, ctx.dwDVIPID, reinterpret_cast<LPARAM>(&settings));
}

void CEngCmd::ResCmd_CameraPort(const DatagramContext& ctx, uint8_t byEvent) {
  TraceOut(0, "CEngCmd::ResCmd_CameraPort response \n");
  CPacket body(ctx.pBody, ctx.nBodyLength);
  const CameraPortInfo port = ReadCameraPort(body);
  Notify(byEvent, ctx.dwDVIPID, reinterpret_cast<LPARAM>(&port));
}

// The camera expects request 0x31 in reply; the content of both is not known.
void CEngCmd::ResCmd_AnswerA9(const DatagramContext& ctx, uint8_t byEvent) {
  SendCommand(CMD_ANSWER_A9_REPLY, ctx.dwDVIPID, {});
  ResCmd_Raw(ctx, byEvent);
}

// Acknowledgements: the first body byte when there is one.
void CEngCmd::ResCmd_Acknowledge(const DatagramContext& ctx, uint8_t byEvent) {
  const LPARAM value = ctx.nBodyLength > 0 ? ctx.pBody[0] : 0;
  Notify(byEvent, ctx.dwDVIPID, value);
}

void CEngCmd::ResCmd_Raw(const DatagramContext& ctx, uint8_t byEvent) {
  RawAnswer raw{ctx.pBody, ctx.nBodyLength};
  Notify(byEvent, ctx.dwDVIPID, reinterpret_cast<LPARAM>(&raw));
}

void CEngCmd::ResCmd_Ignore(const DatagramContext&, uint8_t) {}

void CEngCmd::ResCmd_RecordEnvelope(const DatagramContext& ctx, uint8_t) {
  if (m_recordEnvelopeSink) m_recordEnvelopeSink(ctx);
}
