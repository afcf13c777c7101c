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

// Turns answer bodies into the events listeners receive. Each handler wraps the body in a CPacket,
// reads the record with that family's reader, stamps the camera id from the datagram context where
// the record holds one, and raises the matching event. Discovery answers first update or append
// the camera-list entry so the event carries the list's own record. Record-query envelopes are
// handed whole to the sink the application context wires.
void CEngCmd::ResCmd_UserScan(const DatagramContext& ctx) {
  // A new camera is listed only once its answer parsed whole; a truncated one leaves no record.
  CPacket body(ctx.pBody, ctx.nBodyLength);
  // A camera already listed is parsed into its existing record, so the event reports the list's
  // entry and not a copy.
  CameraItem* pItem = m_cameras.FindAnswering(ctx.dwDVIPID);
  if (pItem != nullptr) {
    pItem->dwClearedByAnswer = 0;
    ParseDiscoveryAnswer(body, *pItem, ctx, m_loop.GetTickCount(), GetLanguageTable().GetLanguageId());
    m_cameras.Reindex(*pItem);  // the answer may name other children
  } else {
    CameraItem item;
    item.dwDVIPID = ctx.dwDVIPID;
    ParseDiscoveryAnswer(body, item, ctx, m_loop.GetTickCount(), GetLanguageTable().GetLanguageId());
    // Append takes the parsed item by move; pItem then points at the list's stored record, which
    // the event carries.
    pItem = &m_cameras.Append(std::move(item));
  }
  // Raised the same way for an updated camera and for a newly appended one.
  NotifyEvent<EVT_DISCOVERY>(ctx.dwDVIPID, *pItem);
}

void CEngCmd::ResCmd_StartVideo(const DatagramContext& ctx) {
  CPacket body(ctx.pBody, ctx.nBodyLength);
  StartVideoAnswer answer = ReadStartVideoAnswer(body);
  answer.dwDVIPID = ctx.dwDVIPID;
  // Unlike the other answers, wParam is 0 here. The camera id travels inside the record, set just
  // above.
  NotifyEvent<EVT_START_VIDEO>(0, answer);
}

void CEngCmd::ResCmd_GetMailInfo(const DatagramContext& ctx) {
  CPacket body(ctx.pBody, ctx.nBodyLength);
  // The reader gets the wired sender defaults, so the raised record already has the sender
  // substituted. Before SetMailSenderDefaults, these are default-constructed.
  MailInfo mail = ReadMailInfo(body, m_mailDefaults);
  mail.dwDVIPID = ctx.dwDVIPID;
  NotifyEvent<EVT_MAIL>(ctx.dwDVIPID, mail);
}

void CEngCmd::ResCmd_GetDoInfo(const DatagramContext& ctx) {
  CPacket body(ctx.pBody, ctx.nBodyLength);
  DoInfo info = ReadDoInfo(body);
  info.dwDVIPID = ctx.dwDVIPID;
  VLOG(4, "CEngCmd::ResCmd_GetDoInfo: pNotify->nSize:%d", static_cast<int>(sizeof info));
  NotifyEvent<EVT_DO>(ctx.dwDVIPID, info);
}

void CEngCmd::ResCmd_AutoScanSchedule(const DatagramContext& ctx) {
  CPacket body(ctx.pBody, ctx.nBodyLength);
  // No camera id is stamped into the schedule record; listeners take it from wParam.
  const PatrolSchedule schedule = ReadPatrolSchedule(body);
  NotifyEvent<EVT_PATROL_SCHEDULE>(ctx.dwDVIPID, schedule);
}

void CEngCmd::ResCmd_GetRecordInfo(const DatagramContext& ctx) {
  CPacket body(ctx.pBody, ctx.nBodyLength);
  RecordSettings settings = ReadSdRecordSettings(body);
  settings.dwDVIPID = ctx.dwDVIPID;
  VLOG(4, "CEngCmd::ResCmd_GetRecordInfo: id:%d, dwSessionMode:%d, usBitrate:%d", ctx.dwDVIPID,
       settings.dwSessionMode, settings.usBitrate);
  NotifyEvent<EVT_RECORD_INFO>(ctx.dwDVIPID, settings);
}

void CEngCmd::ResCmd_CameraPort(const DatagramContext& ctx) {
  TraceOut(0, "CEngCmd::ResCmd_CameraPort response \n");
  CPacket body(ctx.pBody, ctx.nBodyLength);
  // As with the schedule, the port record carries no id; wParam holds it.
  const CameraPortInfo port = ReadCameraPort(body);
  NotifyEvent<EVT_PORT>(ctx.dwDVIPID, port);
}

// Codes routed here are consumed without raising any event.
void CEngCmd::ResCmd_Ignore(const DatagramContext&) {}

void CEngCmd::ResCmd_RecordEnvelope(const DatagramContext& ctx) {
  // With no sink wired, the envelope is dropped silently.
  if (m_recordEnvelopeSink) m_recordEnvelopeSink(ctx);
}
