// The online engine's dispatch tables: answer codes and viewer sub-commands to their readers and
// events, and the handlers shared by many rows.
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
template <typename Record, Record (*Read)(CPacket&)>
void CEngCmd::ResCmd_Record(const DatagramContext& ctx, uint8_t byEvent) {
  CPacket body(ctx.pBody, ctx.nBodyLength);
  Record record = Read(body);
  if constexpr (requires(Record r) { r.dwDVIPID; }) record.dwDVIPID = ctx.dwDVIPID;
  Notify(byEvent, ctx.dwDVIPID, reinterpret_cast<LPARAM>(&record));
}

// An answer that is one number: passed as the value itself.
template <typename Value, Value (CPacket::*Read)()>
void CEngCmd::ResCmd_Value(const DatagramContext& ctx, uint8_t byEvent) {
  CPacket body(ctx.pBody, ctx.nBodyLength);
  const Value value = (body.*Read)();
  Notify(byEvent, ctx.dwDVIPID, static_cast<LPARAM>(value));
}

template <ViewerWordsReport (*Read)(CPacket&)>
void CEngCmd::ResViewer_Words(const DatagramContext& ctx, uint8_t byEvent) {
  CPacket sub(ctx.pBody, ctx.nBodyLength);
  const ViewerWordsReport report = Read(sub);
  Notify(byEvent, ctx.dwDVIPID, reinterpret_cast<LPARAM>(&report));
}

template <size_t N>
void CEngCmd::ResViewer_FixedWords(const DatagramContext& ctx, uint8_t byEvent) {
  CPacket sub(ctx.pBody, ctx.nBodyLength);
  const ViewerWordsReport report = ReadWords(sub, N);
  Notify(byEvent, ctx.dwDVIPID, reinterpret_cast<LPARAM>(&report));
}

namespace {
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
    {0x08, 0, &E::ResCmd_ViewerCmd},
    {0x81, EVT_DISCOVERY, &E::ResCmd_UserScan},
    {0xC1, EVT_START_VIDEO, &E::ResCmd_StartVideo},
    {0x84, EVT_ANSWER_84, &E::ResCmd_Raw},
    {0x8E, EVT_SET_NAME_ACK, &E::ResCmd_Raw},
    {0x8F, EVT_ANSWER_8F, &E::ResCmd_Value<uint8_t, &CPacket::ReadU8>},
    {0x90, EVT_DSERVER_MODE_ACK, &E::ResCmd_Acknowledge},
    {0x86, EVT_PASSWORD_RESULT, &E::ResCmd_Value<uint32_t, &CPacket::ReadU32>},
    {0x43, EVT_ANSWER_43, &E::ResCmd_Value<uint32_t, &CPacket::ReadU32>},
    {0x89, EVT_VERSION, &E::ResCmd_Record<VersionReport, ReadVersionReport>},
    {0x91, EVT_DSERVER_MODE2_ACK, &E::ResCmd_Acknowledge},
    {0x97, EVT_ANSWER_97, &E::ResCmd_Value<uint16_t, &CPacket::ReadU16>},
    {0x72, EVT_ANSWER_72, &E::ResCmd_Value<uint16_t, &CPacket::ReadU16>},
    {0x9C, EVT_NTP, &E::ResCmd_Record<NtpInfo, ReadNtpInfo>},
    {0x9D, EVT_ANSWER_9D, &E::ResCmd_Raw},
    {0x9F, EVT_ANSWER_9F, &E::ResCmd_Raw},
    {0x9E, EVT_ANSWER_9E, &E::ResCmd_Raw},
    {0xA2, EVT_ANSWER_A2, &E::ResCmd_Record<Answer0xA2, ReadAnswerA2>},
    {0xA4, EVT_RECORD_INFO, &E::ResCmd_GetRecordInfo},
    {0xCB, EVT_UPNP_STATE, &E::ResCmd_Record<UpnpStatus, ReadUpnpStatus>},
    {0xA7, EVT_SD_SWITCH, &E::ResCmd_Record<RecordSettings, ReadSdRecordSettings>},
    {0xA9, EVT_ANSWER_A9, &E::ResCmd_AnswerA9},
    {0xCC, EVT_ANSWER_CC, &E::ResCmd_Raw},
    {0xB3, EVT_ANSWER_B3, &E::ResCmd_Raw},
    {0xB5, EVT_ANSWER_B5, &E::ResCmd_Raw},
    {0xB6, EVT_ANSWER_B6, &E::ResCmd_Raw},
    {0xC5, EVT_SD_INFO, &E::ResCmd_Record<SDInfo, ReadSDInfo>},
    {0xC4, 0, &E::ResCmd_RecordEnvelope},  // record-query packets: the record engine's
    {0x59, 0, &E::ResCmd_RecordEnvelope},
    {0xD9, 0, &E::ResCmd_RecordEnvelope},
    {0xC9, EVT_SD_CARD_RESULT, &E::ResCmd_Value<uint32_t, &CPacket::ReadU32>},
    {0xCD, EVT_ANSWER_CD, &E::ResCmd_Raw},
    {0xAB, EVT_NETWORK_EXTEND, &E::ResCmd_Record<NetworkExtendReport, ReadNetworkExtend>},
    {0x93, EVT_RECORD_NAS, &E::ResCmd_Record<RecordSettings, ReadNasRecordSettings>},
    {0x92, 0, &E::ResCmd_Ignore},
    {0x99, EVT_MAIL, &E::ResCmd_GetMailInfo},
    {0x98, EVT_MAIL_SET_ACK, &E::ResCmd_Value<uint8_t, &CPacket::ReadU8>},
    {0xAD, EVT_ANSWER_AD, &E::ResCmd_Raw},
    {0x9B, EVT_DO, &E::ResCmd_GetDoInfo},
    {0xAF, EVT_PATROL_SCHEDULE, &E::ResCmd_AutoScanSchedule},
    {0xDA, EVT_DOME, &E::ResCmd_Record<DomeInfo, ReadDomeInfo>},
    {0xB2, EVT_PORT, &E::ResCmd_CameraPort},
    {0xA6, EVT_VIDEO_SEQUENCE_CHANGED, &E::ResCmd_Raw},
    {0xE7, EVT_SNAPSHOT_ACCOUNT, &E::ResCmd_Record<SnapshotAccountInfo, ReadSnapshotAccount>},
    {0xE8, EVT_FRAME_RANGE, &E::ResCmd_Record<FrameRangeTable, ReadFrameRange>},
    {0xDD, EVT_RTMP_SET_ACK, &E::ResCmd_Acknowledge},
    {0xDE, EVT_RTMP, &E::ResCmd_Record<RtmpSettings, ReadRtmpSettings>},
};

// Viewer reports of class 2: sub-command to event; the handler gets the sub-report.
const CEngCmd::ViewerEntry CEngCmd::s_viewerTable[] = {
    {0x00000004, EVT_VIEWER_0004, &E::ResViewer_Words<ReadReport0004>},
    {0x00000010, EVT_PTZ_REPORT, &E::ResCmd_Record<PtzReport, ReadPtzReport>},
    {0x00000040, EVT_CAPABILITY, &E::ResViewer_ReportCapacity},
    {0x00000080, 0, &E::ResCmd_Ignore},
    {0x00000100, 0, &E::ResViewer_Sensor},  // 57 or 58 by the camera's category
    {0x00000101, EVT_VIEWER_0101, &E::ResViewer_Words<ReadReport0101>},
    {0x00000400, EVT_VIEWER_0400, &E::ResViewer_Words<ReadReport0400>},
    {0x00002000, EVT_VIDEO_REPORT, &E::ResViewer_VideoReport},
    {0x01000000, EVT_MOTION_PARAM, &E::ResCmd_Record<MotionParam, ReadMotionParam>},
    {0x04000000, EVT_VIEWER_04000000, &E::ResViewer_FixedWords<3>},
    {0x40000000, EVT_VOLUME, &E::ResCmd_Record<VolumeReport, ReadVolumeReport>},
    {0x80000001, EVT_TIME_FORMAT, &E::ResViewer_TimeFormat},
    {0x80000008, EVT_ALARM_TIME, &E::ResViewer_AlarmTime},
    {0x80000020, EVT_AUTO_SCAN, &E::ResViewer_AutoScan},
    {0x80000040, EVT_VIEWER_80000040, &E::ResViewer_FixedWords<2>},
    {0x80000080, EVT_RTSP_REPORT, &E::ResViewer_ControlRTSP},
    {0x80000081, EVT_SNAPSHOT_SERVER, &E::ResViewer_ControlSnapshotServer},
    {0x80000093, EVT_VIEWER_80000093, &E::ResViewer_FixedWords<3>},
    {0x80000094, EVT_VIEWER_80000094, &E::ResViewer_FixedWords<3>},
};

void CEngCmd::DispatchCmd(std::span<uint8_t> datagram, uint32_t dwAddress, uint16_t usPort, bool bMulticast,
                          bool bEncrypted, UINT uMsg) {
  try {
    CommandHeader header;
    if (!ParseHeader(datagram.data(), datagram.size(), m_ulLocalIp, header)) {
      if (header.enRejection == HeaderRejection::BadMagic) CountMalformed(MalformedReason::Envelope);
      return;
    }
    ++m_ulDispatched;
    DatagramContext ctx{header.pBody, header.nBodyLength, dwAddress,    usPort, bMulticast, header.dwSourceId,
                        uMsg,         bEncrypted,         header.byCode};
    for (const CmdEntry& entry : s_cmdTable)
      if (entry.byCode == header.byCode) {
        (this->*entry.pHandler)(ctx, entry.byEvent);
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

void CEngCmd::ResCmd_ViewerCmd(const DatagramContext& ctx, uint8_t /*byEvent*/) {
  try {
    CPacket body(ctx.pBody, ctx.nBodyLength);
    const uint8_t byClass = body.ReadU8();
    if (byClass != VIEWER_CLASS_REPORT && byClass != VIEWER_CLASS_PRESET_LIST) return;
    body.Skip(2);
    DatagramContext sub = ctx;
    if (byClass == VIEWER_CLASS_PRESET_LIST) {
      sub.pBody = ctx.pBody + body.Position();
      sub.nBodyLength = ctx.nBodyLength - body.Position();
      ResCmd_PresetList(sub, EVT_PRESET_LIST);
      return;
    }
    const uint32_t dwSubCommand = body.ReadU32();
    sub.pBody = ctx.pBody + body.Position();
    sub.nBodyLength = ctx.nBodyLength - body.Position();
    for (const ViewerEntry& entry : s_viewerTable)
      if (entry.dwSubCommand == dwSubCommand) {
        (this->*entry.pHandler)(sub, entry.byEvent);
        return;
      }
    DisabledTrace("Error online command:%x", dwSubCommand);
    CountMalformed(MalformedReason::BadSubPacket);
  } catch (const CParserException&) {
    DisabledTrace("ResCmd_ViewerCmd: Error occurs when reading data");
    throw;
  }
}
