// The offline engine's receive path: the dispatch table and the answer handlers.
#include <algorithm>
#include <cstring>

#include "log/DebugLog.h"
#include "net/Packet.h"
#include "protocol/EngOffCmd.h"
#include "protocol/OffCmdAnswers.h"

// Answer codes to handlers, in the order they are looked up; codes not listed are ignored.
const CEngOffCmd::CmdEntry CEngOffCmd::s_dispatchTable[] = {
    {0x81, &CEngOffCmd::ResCmd_GetParam},     {0xb6, &CEngOffCmd::ResCmd_WriteReq},
    {0xb7, &CEngOffCmd::ResCmd_SendFile},     {0xb8, &CEngOffCmd::ResCmd_WriteFile},
    {0x85, &CEngOffCmd::ResCmd_SNConnect},    {0xa9, &CEngOffCmd::ResCmd_WifiQueryRes},
    {0xab, &CEngOffCmd::ResCmd_WifiQueryRes}, {0xaa, &CEngOffCmd::ResCmd_Raw<OFF_EVT_WIFI_SET>},
    {0xb1, &CEngOffCmd::ResCmd_3GQueryRes},   {0xb0, &CEngOffCmd::ResCmd_Raw<OFF_EVT_3G_SET>},
    {0xc2, &CEngOffCmd::ResCmd_3GStatus},     {0xac, &CEngOffCmd::ResCmd_Port},
    {0xad, &CEngOffCmd::ResCmd_Result},
};

// Only datagrams arriving on one of the two socket groups this engine holds, m_pGroup or
// m_pUnicast, are dispatched; anything from another group is ignored without being counted.
void CEngOffCmd::OnReceive(const uint8_t* pData, int nLength, uint32_t dwAddress, uint16_t usPort,
                           SocketGroup* pGroup, UINT /*uMsg*/) {
  if (pGroup != m_pGroup && pGroup != m_pUnicast) return;
  // std::max turns a negative nLength into 0, so the span is empty and DispatchDatagram drops it
  // instead of the cast turning -1 into a huge size_t.
  DispatchDatagram({pData, static_cast<size_t>(std::max(nLength, 0))}, dwAddress, usPort);
}

void CEngOffCmd::DispatchDatagram(std::span<const uint8_t> datagram, uint32_t dwAddress, uint16_t usPort) {
  // DispatchCmd reads pData[0] before any length check, so an empty datagram has to stop here.
  if (datagram.empty()) return;
  DispatchCmd(datagram.data(), datagram.size(), dwAddress, usPort);
}

void CEngOffCmd::OnScanFinished(int /*nFlag*/, SocketGroup* /*pGroup*/) {}

// Requires nLength of at least 1. The header is the group code in byte 0 and the command code in
// byte 1, and the rest of OFF_HEADER_SIZE is skipped; the body after the header goes to the
// handler through a DatagramContext.
void CEngOffCmd::DispatchCmd(const uint8_t* pData, size_t nLength, uint32_t dwAddress, uint16_t usPort) {
  // A wrong first byte is counted as an envelope fault before any parsing takes place.
  if (pData[0] != OFF_GROUP_CODE) {
    DisabledTrace("Receive command: Error Groupcode");
    VLOG(5, "CEngOffCmd::DispatchCmd: drops group code 0x%02x", pData[0]);
    CountMalformed(MalformedReason::Envelope);
    return;
  }
  try {
    CPacket header(pData, nLength);
    header.Skip(1);
    const uint8_t byCode = header.ReadU8();
    // When the datagram is shorter than the header, this Skip throws into the catch below and the
    // datagram is counted as Short.
    header.Skip(OFF_HEADER_SIZE - 2);
    // The body length is taken only after the Skip has passed, so nLength is at least
    // OFF_HEADER_SIZE here and the subtraction cannot wrap.
    const DatagramContext ctx{pData + OFF_HEADER_SIZE, nLength - OFF_HEADER_SIZE, dwAddress, usPort};
    // The table is searched linearly and the first entry with the code wins. Codes 0xa9 and 0xab
    // both reach the same Wi-Fi handler.
    for (const CmdEntry& entry : s_dispatchTable)
      if (entry.byCode == byCode) {
        (this->*entry.pHandler)(ctx);
        // The return keeps a handled code from also being counted as unknown below.
        return;
      }
    CountMalformed(MalformedReason::UnknownCommand);
  } catch (...) {
    VLOG(1, "CEngOffCmd::DispatchCmd: catch(...)");
    CountMalformed(MalformedReason::Short);
  }
}

// Returns the record already kept for the serial. Otherwise it creates an empty record, but only
// when the serial belongs to a known camera; answers for unknown serials give nullptr. The record
// is held through unique_ptr, so the returned pointer stays valid as the index grows.
template <typename Record>
Record* CEngOffCmd::KeptRecord(RecordIndex<Record>& records, const char* szSerial, const char* pszHandler) {
  if (Record* pKept = FindRecord(records, szSerial)) return pKept;
  if (m_cameras.FindCameraBySerial(szSerial) == nullptr) {
    // Prints at most 20 characters of the serial.
    VLOG(2, "%s: answer for the unknown serial %.20s dropped", pszHandler, szSerial);
    return nullptr;
  }
  return records.emplace(SerialKey(szSerial), std::make_unique<Record>()).first->second.get();
}

// Reads the answer into a temporary heap record first, so a failed or throwing read leaves the
// kept record as it was. Only a complete answer from a known camera is copied over the kept
// record. The event then carries that kept record, and the pointer is returned for extra work by
// the caller.
template <auto Id, typename Record, typename Reader>
Record* CEngOffCmd::KeepAnswer(const DatagramContext& ctx, RecordIndex<Record>& records,
                               const char* pszHandler, Reader read) {
  Record* pKept;
  try {
    CPacket body(ctx.pBody, ctx.nBodyLength);
    auto pAnswer = std::make_unique<Record>();  // the Wi-Fi record is large for the stack
    // A reader reports a body it rejects by returning false, which is counted as Oversized. A body
    // too short to read throws instead and is counted as Short.
    if (!read(body, *pAnswer)) {
      VLOG(2, "%s: answer of %d bytes ignored", pszHandler, static_cast<int>(ctx.nBodyLength));
      CountMalformed(MalformedReason::Oversized);
      return nullptr;
    }
    // The serial inside the answer, not the sender's address, decides which kept record is
    // replaced.
    pKept = KeptRecord(records, pAnswer->szSerial, pszHandler);
    if (pKept == nullptr) return nullptr;
    *pKept = *pAnswer;
  } catch (...) {
    VLOG(1, "%s: catch(...)", pszHandler);
    CountMalformed(MalformedReason::Short);
    return nullptr;
  }
  // The event is raised outside the try, so an exception from a receiver goes on to DispatchCmd
  // rather than being counted here.
  NotifyEvent<Id>(0, *pKept);
  return pKept;
}

void CEngOffCmd::ResCmd_GetParam(const DatagramContext& ctx) {
  KeepAnswer<OFF_EVT_NET_PARAM>(ctx, m_netParams, "CEngOffCmd::ResCmd_GetParam",
                                [](CPacket& body, NetParam& net) {
                                  // This reader always reports success, so net parameters fail
                                  // only by throwing.
                                  ReadNetParamAnswer(body, net);
                                  return true;
                                });
}

void CEngOffCmd::ResCmd_SNConnect(const DatagramContext& ctx) {
  // The DServerInfo lives on this stack frame, so the event's record exists only while the event
  // is delivered.
  DServerInfo info;
  try {
    CPacket body(ctx.pBody, ctx.nBodyLength);
    info = ReadDServerAnswer(body);
  } catch (...) {
    VLOG(1, "CEngOffCmd::ResCmd_SNConnect: catch(...)");
    CountMalformed(MalformedReason::Short);
    return;
  }
  NotifyEvent<OFF_EVT_DSERVER>(0, info);
}

template <auto Id>
void CEngOffCmd::ResCmd_Raw(const DatagramContext& ctx) {
  // The body goes out as pointer and length, neither read nor checked; an empty body gives a
  // length of 0.
  const RawAnswer raw{ctx.pBody, ctx.nBodyLength};
  NotifyEvent<Id>(0, raw);
}

// The three firmware steps differ only in their trace line and event number.
void CEngOffCmd::ResCmd_WriteReq(const DatagramContext& ctx) {
  VLOG(4, "CEngOffCmd::ResCmd_WriteReq:");
  ResCmd_Raw<OFF_EVT_FIRM_REQ>(ctx);
}

void CEngOffCmd::ResCmd_SendFile(const DatagramContext& ctx) {
  VLOG(4, "CEngOffCmd::ResCmd_SendFile:");
  ResCmd_Raw<OFF_EVT_FIRM_SEND>(ctx);
}

void CEngOffCmd::ResCmd_WriteFile(const DatagramContext& ctx) {
  VLOG(4, "CEngOffCmd::ResCmd_WriteFile:");
  ResCmd_Raw<OFF_EVT_FIRM_WRITE>(ctx);
}

void CEngOffCmd::ResCmd_WifiQueryRes(const DatagramContext& ctx) {
  // The survey is logged only when the answer was read and kept.
  if (const WifiInfo* pKept =
          KeepAnswer<OFF_EVT_WIFI>(ctx, m_wifiInfos, "CEngOffCmd::ResCmd_WifiQueryRes", ReadWifiAnswer))
    LogSurvey(*pKept);
}

void CEngOffCmd::LogSurvey(const WifiInfo& info) {
  // Below log level 4 the survey entries are not walked at all.
  if (GetLogLevel() < 4) return;
  const size_t nEntries = WifiSurveyEntryCount(info);
  for (size_t i = 0; i < nEntries; ++i) {
    const WifiSurveyEntry& entry = info.arSurvey[i];
    // The length byte is cut to the field's size, so %.*s never reads past szSsid even when
    // bySsidLength claims more.
    const int nLength = std::min<int>(entry.bySsidLength, sizeof entry.szSsid);
    WriteDebugLog(4, "CEngOffCmd::ResCmd_WifiQueryRes: Ssid:%.32s, SsidLength:%d, strSsid:%.*s", entry.szSsid,
                  entry.bySsidLength, nLength, entry.szSsid);
  }
}

void CEngOffCmd::ResCmd_3GQueryRes(const DatagramContext& ctx) {
  KeepAnswer<OFF_EVT_3G>(ctx, m_threeGInfos, "CEngOffCmd::ResCmd_3GQueryRes",
                         [this](CPacket& body, ThreeGInfo& info) {
                           ReadThreeGAnswer(body, m_szCdmaCredential, info);
                           return true;
                         });
}

void CEngOffCmd::ResCmd_3GStatus(const DatagramContext& ctx) {
  // There is no try here: a short body throws into DispatchCmd, where it is counted as Short.
  CPacket body(ctx.pBody, ctx.nBodyLength);
  ThreeGStatus status = ReadThreeGStatusAnswer(body);
  NotifyEvent<OFF_EVT_3G_STATUS>(0, status);
}

void CEngOffCmd::ResCmd_Port(const DatagramContext& ctx) {
  CPacket body(ctx.pBody, ctx.nBodyLength);
  const OffPortAnswer answer = ReadPortAnswer(body);
  NotifyEvent<OFF_EVT_PORT>(0, answer);
}

void CEngOffCmd::ResCmd_Result(const DatagramContext& ctx) {
  CPacket body(ctx.pBody, ctx.nBodyLength);
  const OffResultAnswer answer = ReadResultAnswer(body);
  NotifyEvent<OFF_EVT_RESULT>(0, answer);
}
