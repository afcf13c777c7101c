// The online engine's dispatch tables: answer codes and viewer sub-commands to their handlers, and
// the handlers shared by many rows, each given its event.
#include "log/DebugLog.h"
#include "log/Exceptions.h"
#include "protocol/CmdMedia.h"
#include "protocol/CmdNetwork.h"
#include "protocol/CmdRecording.h"
#include "protocol/CmdSystem.h"
#include "protocol/CmdViewerReports.h"
#include "protocol/CommandHeader.h"
#include "protocol/EngCmd.h"
#include "protocol/EngCmdEvents.h"

// Reads one record with its reader and raises the event with it.
template <auto Id, auto Read>
void CEngCmd::ResCmd_Record(const DatagramContext& ctx) {
  // Read is a free function taking the packet. The requires-expression stamps the sender's id into
  // the record only when its type has a dwDVIPID field. Records without one are raised as read.
  CPacket body(ctx.pBody, ctx.nBodyLength);
  auto record = Read(body);
  if constexpr (requires { record.dwDVIPID; }) record.dwDVIPID = ctx.dwDVIPID;
  NotifyEvent<Id>(ctx.dwDVIPID, record);
}

// An answer that is one number: passed as the value itself.
template <auto Id, auto Read>
void CEngCmd::ResCmd_Value(const DatagramContext& ctx) {
  CPacket body(ctx.pBody, ctx.nBodyLength);
  // Read is a pointer to a CPacket member, such as ReadU16 for 0x97. The value it returns is
  // widened to LPARAM and becomes the event's value.
  const auto value = (body.*Read)();
  Notify(Id, ctx.dwDVIPID, static_cast<LPARAM>(value));
}

// Acknowledgements: the first body byte when there is one.
template <auto Id>
void CEngCmd::ResCmd_Acknowledge(const DatagramContext& ctx) {
  // An empty body yields 0 instead of reading past the end. Any bytes after the first are ignored.
  const LPARAM value = ctx.nBodyLength > 0 ? ctx.pBody[0] : 0;
  Notify(Id, ctx.dwDVIPID, value);
}

template <auto Id>
void CEngCmd::ResCmd_Raw(const DatagramContext& ctx) {
  // No bytes are copied here: the event receives a pointer and length into the datagram's own
  // body.
  const RawAnswer raw{ctx.pBody, ctx.nBodyLength};
  NotifyEvent<Id>(ctx.dwDVIPID, raw);
}

// The camera expects request 0x31 in reply; the content of both is not known.
void CEngCmd::ResCmd_AnswerA9(const DatagramContext& ctx) {
  // The reply is sent before the event is raised, so it goes out even if a listener throws.
  SendCommand(CMD_ANSWER_A9_REPLY, ctx.dwDVIPID, {});
  ResCmd_Raw<EVT_ANSWER_A9>(ctx);
}

template <auto Id, size_t N>
void CEngCmd::ResViewer_FixedWords(const DatagramContext& ctx) {
  // N counts how many words ReadWords takes from the start of the sub-report. Each row of the
  // viewer table fixes it at 2 or 3.
  CPacket sub(ctx.pBody, ctx.nBodyLength);
  const ViewerWordsReport report = ReadWords(sub, N);
  NotifyEvent<Id>(ctx.dwDVIPID, report);
}

namespace {
// The order matters: the first field is read raw and the second as a number.
Answer0xA2 ReadAnswerA2(CPacket& body) {
  Answer0xA2 a;
  a.dwRaw = body.ReadRaw32();
  a.dwValue = body.ReadU32();
  return a;
}
}  // namespace

using E = CEngCmd;

// Answer and report codes, in the order of the protocol's dispatch table.
const CEngCmd::CmdEntry CEngCmd::s_cmdTable[] = {
    {0x08, &E::ResCmd_ViewerCmd},
    {0x81, &E::ResCmd_UserScan},
    {0xC1, &E::ResCmd_StartVideo},
    {0x84, &E::ResCmd_Raw<EVT_ANSWER_84>},
    {0x8E, &E::ResCmd_Raw<EVT_SET_NAME_ACK>},
    {0x8F, &E::ResCmd_Value<EVT_ANSWER_8F, &CPacket::ReadU8>},
    {0x90, &E::ResCmd_Acknowledge<EVT_DSERVER_MODE_ACK>},
    {0x86, &E::ResCmd_Value<EVT_PASSWORD_RESULT, &CPacket::ReadU32>},
    {0x43, &E::ResCmd_Value<EVT_ANSWER_43, &CPacket::ReadU32>},
    {0x89, &E::ResCmd_Record<EVT_VERSION, ReadVersionReport>},
    {0x91, &E::ResCmd_Acknowledge<EVT_DSERVER_MODE2_ACK>},
    {0x97, &E::ResCmd_Value<EVT_ANSWER_97, &CPacket::ReadU16>},
    {0x72, &E::ResCmd_Value<EVT_ANSWER_72, &CPacket::ReadU16>},
    {0x9C, &E::ResCmd_Record<EVT_NTP, ReadNtpInfo>},
    {0x9D, &E::ResCmd_Raw<EVT_ANSWER_9D>},
    {0x9F, &E::ResCmd_Raw<EVT_ANSWER_9F>},
    {0x9E, &E::ResCmd_Raw<EVT_ANSWER_9E>},
    {0xA2, &E::ResCmd_Record<EVT_ANSWER_A2, ReadAnswerA2>},
    {0xA4, &E::ResCmd_GetRecordInfo},
    {0xCB, &E::ResCmd_Record<EVT_UPNP_STATE, ReadUpnpStatus>},
    {0xA7, &E::ResCmd_Record<EVT_SD_SWITCH, ReadSdRecordSettings>},
    {0xA9, &E::ResCmd_AnswerA9},
    {0xCC, &E::ResCmd_Raw<EVT_ANSWER_CC>},
    {0xB3, &E::ResCmd_Raw<EVT_ANSWER_B3>},
    {0xB5, &E::ResCmd_Raw<EVT_ANSWER_B5>},
    {0xB6, &E::ResCmd_Raw<EVT_ANSWER_B6>},
    {0xC5, &E::ResCmd_Record<EVT_SD_INFO, ReadSDInfo>},
    {0xC4, &E::ResCmd_RecordEnvelope},  // record-query packets: the record engine's
    {0x59, &E::ResCmd_RecordEnvelope},
    {0xD9, &E::ResCmd_RecordEnvelope},
    {0xC9, &E::ResCmd_Value<EVT_SD_CARD_RESULT, &CPacket::ReadU32>},
    {0xCD, &E::ResCmd_Raw<EVT_ANSWER_CD>},
    {0xAB, &E::ResCmd_Record<EVT_NETWORK_EXTEND, ReadNetworkExtend>},
    {0x93, &E::ResCmd_Record<EVT_RECORD_NAS, ReadNasRecordSettings>},
    {0x92, &E::ResCmd_Ignore},
    {0x99, &E::ResCmd_GetMailInfo},
    {0x98, &E::ResCmd_Value<EVT_MAIL_SET_ACK, &CPacket::ReadU8>},
    {0xAD, &E::ResCmd_Raw<EVT_ANSWER_AD>},
    {0x9B, &E::ResCmd_GetDoInfo},
    {0xAF, &E::ResCmd_AutoScanSchedule},
    {0xDA, &E::ResCmd_Record<EVT_DOME, ReadDomeInfo>},
    {0xB2, &E::ResCmd_CameraPort},
    {0xA6, &E::ResCmd_Raw<EVT_VIDEO_SEQUENCE_CHANGED>},
    {0xE7, &E::ResCmd_Record<EVT_SNAPSHOT_ACCOUNT, ReadSnapshotAccount>},
    {0xE8, &E::ResCmd_Record<EVT_FRAME_RANGE, ReadFrameRange>},
    {0xDD, &E::ResCmd_Acknowledge<EVT_RTMP_SET_ACK>},
    {0xDE, &E::ResCmd_Record<EVT_RTMP, ReadRtmpSettings>},
};

// Viewer reports of class 2: sub-command to handler; the handler gets the sub-report.
const CEngCmd::ViewerEntry CEngCmd::s_viewerTable[] = {
    {0x00000004, &E::ResCmd_Record<EVT_VIEWER_0004, ReadReport0004>},
    {0x00000010, &E::ResCmd_Record<EVT_PTZ_REPORT, ReadPtzReport>},
    {0x00000040, &E::ResViewer_ReportCapacity},
    {0x00000080, &E::ResCmd_Ignore},
    {0x00000100, &E::ResViewer_Sensor},  // 57 or 58 by the camera's category
    {0x00000101, &E::ResCmd_Record<EVT_VIEWER_0101, ReadReport0101>},
    {0x00000400, &E::ResCmd_Record<EVT_VIEWER_0400, ReadReport0400>},
    {0x00002000, &E::ResViewer_VideoReport},
    {0x01000000, &E::ResCmd_Record<EVT_MOTION_PARAM, ReadMotionParam>},
    {0x04000000, &E::ResViewer_FixedWords<EVT_VIEWER_04000000, 3>},
    {0x40000000, &E::ResCmd_Record<EVT_VOLUME, ReadVolumeReport>},
    {0x80000001, &E::ResViewer_TimeFormat},
    {0x80000008, &E::ResViewer_AlarmTime},
    {0x80000020, &E::ResViewer_AutoScan},
    {0x80000040, &E::ResViewer_FixedWords<EVT_VIEWER_80000040, 2>},
    {0x80000080, &E::ResViewer_ControlRTSP},
    {0x80000081, &E::ResViewer_ControlSnapshotServer},
    {0x80000093, &E::ResViewer_FixedWords<EVT_VIEWER_80000093, 3>},
    {0x80000094, &E::ResViewer_FixedWords<EVT_VIEWER_80000094, 3>},
};

void CEngCmd::DispatchCmd(std::span<uint8_t> datagram, uint32_t dwAddress, uint16_t usPort, bool bMulticast,
                          bool bEncrypted, UINT uMsg) {
  try {
    CommandHeader header;
    // ParseHeader checks the datagram against the local address. Only a BadMagic rejection is
    // counted as malformed; every other rejection is dropped silently.
    if (!ParseHeader(datagram.data(), datagram.size(), m_ulLocalIp, header)) {
      if (header.enRejection == HeaderRejection::BadMagic) CountMalformed(MalformedReason::Envelope);
      return;
    }
    // Every datagram with an accepted header is counted here, including those whose code turns out
    // to be unknown.
    ++m_ulDispatched;
    // The context carries the body view, sender address, port, multicast and encryption flags,
    // source id, message and code. Each handler receives it unchanged.
    DatagramContext ctx{header.pBody, header.nBodyLength, dwAddress,    usPort, bMulticast, header.dwSourceId,
                        uMsg,         bEncrypted,         header.byCode};
    // The table is scanned linearly and the first matching code wins. A code absent from
    // s_cmdTable falls through and is counted as UnknownCommand.
    for (const CmdEntry& entry : s_cmdTable)
      if (entry.byCode == header.byCode) {
        (this->*entry.pHandler)(ctx);
        return;
      }
    CountMalformed(MalformedReason::UnknownCommand);
  } catch (const CMyExceptionExit&) {
    VLOG(1, "CEngCmd::DispatchCmd: catch(CMyExceptionExit)");
  } catch (const CParserException&) {
    VLOG(1, "CEngCmd::DispatchCmd: catch(...)");
    CountMalformed(MalformedReason::Short);
  } catch (...) {
    VLOG(1, "CEngCmd::DispatchCmd: catch(...)");
  }
}

// The body starts with a class byte and two skipped bytes. A preset list follows directly at
// offset 3. A report carries a 32-bit sub-command at offset 3, so its sub-report starts at offset
// 7 when the sub-command is four bytes long.
void CEngCmd::ResCmd_ViewerCmd(const DatagramContext& ctx) {
  try {
    CPacket body(ctx.pBody, ctx.nBodyLength);
    const uint8_t byClass = body.ReadU8();
    // A class other than report or preset list returns here without being counted as malformed.
    if (byClass != VIEWER_CLASS_REPORT && byClass != VIEWER_CLASS_PRESET_LIST) return;
    body.Skip(2);
    DatagramContext sub = ctx;
    if (byClass == VIEWER_CLASS_PRESET_LIST) {
      sub.pBody = ctx.pBody + body.Position();
      sub.nBodyLength = ctx.nBodyLength - body.Position();
      ResCmd_PresetList(sub);
      return;
    }
    const uint32_t dwSubCommand = body.ReadU32();
    sub.pBody = ctx.pBody + body.Position();
    sub.nBodyLength = ctx.nBodyLength - body.Position();
    // The sub-command must match an entry exactly; these are single values, not bit tests. An
    // unmatched sub-command is counted as BadSubPacket.
    for (const ViewerEntry& entry : s_viewerTable)
      if (entry.dwSubCommand == dwSubCommand) {
        (this->*entry.pHandler)(sub);
        return;
      }
    DisabledTrace("Error online command:%x", dwSubCommand);
    CountMalformed(MalformedReason::BadSubPacket);
  } catch (const CParserException&) {
    DisabledTrace("ResCmd_ViewerCmd: Error occurs when reading data");
    // The exception is rethrown so that DispatchCmd counts the datagram as Short.
    throw;
  }
}
