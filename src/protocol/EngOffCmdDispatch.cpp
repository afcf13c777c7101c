// The offline engine's receive path: the dispatch table and the answer handlers.
#include <algorithm>
#include <cstring>

#include "log/DebugLog.h"
#include "net/Packet.h"
#include "protocol/EngCmdEvents.h"
#include "protocol/EngOffCmd.h"
#include "protocol/OffCmdAnswers.h"

// Answer codes to handlers, in the order they are looked up; codes not listed are ignored.
const CEngOffCmd::CmdEntry CEngOffCmd::s_dispatchTable[] = {
    {0x81, OFF_EVT_NET_PARAM, &CEngOffCmd::ResCmd_GetParam},
    {0xb6, OFF_EVT_FIRM_REQ, &CEngOffCmd::ResCmd_WriteReq},
    {0xb7, OFF_EVT_FIRM_SEND, &CEngOffCmd::ResCmd_SendFile},
    {0xb8, OFF_EVT_FIRM_WRITE, &CEngOffCmd::ResCmd_WriteFile},
    {0x85, OFF_EVT_DSERVER, &CEngOffCmd::ResCmd_SNConnect},
    {0xa9, OFF_EVT_WIFI, &CEngOffCmd::ResCmd_WifiQueryRes},
    {0xab, OFF_EVT_WIFI, &CEngOffCmd::ResCmd_WifiQueryRes},
    {0xaa, OFF_EVT_WIFI_SET, &CEngOffCmd::ResCmd_Raw},
    {0xb1, OFF_EVT_3G, &CEngOffCmd::ResCmd_3GQueryRes},
    {0xb0, OFF_EVT_3G_SET, &CEngOffCmd::ResCmd_Raw},
    {0xc2, OFF_EVT_3G_STATUS, &CEngOffCmd::ResCmd_3GStatus},
    {0xac, OFF_EVT_PORT, &CEngOffCmd::ResCmd_Port},
    {0xad, OFF_EVT_RESULT, &CEngOffCmd::ResCmd_Result},
};

void CEngOffCmd::OnReceive(const uint8_t* pData, int nLength, uint32_t dwAddress, uint16_t usPort,
                           SocketGroup* pGroup, UINT /*uMsg*/) {
  if (pGroup != m_pGroup && pGroup != m_pUnicast) return;
  DispatchDatagram({pData, static_cast<size_t>(std::max(nLength, 0))}, dwAddress, usPort);
}

void CEngOffCmd::DispatchDatagram(std::span<const uint8_t> datagram, uint32_t dwAddress, uint16_t usPort) {
  if (datagram.empty()) return;
  DispatchCmd(datagram.data(), datagram.size(), dwAddress, usPort);
}

void CEngOffCmd::OnScanFinished(int /*nFlag*/, SocketGroup* /*pGroup*/) {}

void CEngOffCmd::DispatchCmd(const uint8_t* pData, size_t nLength, uint32_t dwAddress, uint16_t usPort) {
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
    header.Skip(OFF_HEADER_SIZE - 2);
    const DatagramContext ctx{pData + OFF_HEADER_SIZE, nLength - OFF_HEADER_SIZE, dwAddress, usPort};
    for (const CmdEntry& entry : s_dispatchTable)
      if (entry.byCode == byCode) {
        (this->*entry.pHandler)(ctx, entry.byEvent);
        return;
      }
    CountMalformed(MalformedReason::UnknownCommand);
  } catch (...) {
    VLOG(1, "CEngOffCmd::DispatchCmd: catch(...)");
    CountMalformed(MalformedReason::Short);
  }
}

template <typename Record>
Record* CEngOffCmd::KeptRecord(RecordIndex<Record>& records, const char* szSerial, const char* pszHandler) {
  if (Record* pKept = FindRecord(records, szSerial)) return pKept;
  if (m_cameras.FindCameraBySerial(szSerial) == nullptr) {
    VLOG(2, "%s: answer for the unknown serial %.20s dropped", pszHandler, szSerial);
    return nullptr;
  }
  return records.emplace(SerialKey(szSerial), std::make_unique<Record>()).first->second.get();
}

template <typename Record, typename Reader>
Record* CEngOffCmd::KeepAnswer(const DatagramContext& ctx, uint8_t byEvent, RecordIndex<Record>& records,
                               const char* pszHandler, Reader read) {
  Record* pKept;
  try {
    CPacket body(ctx.pBody, ctx.nBodyLength);
    auto pAnswer = std::make_unique<Record>();  // the Wi-Fi record is large for the stack
    if (!read(body, *pAnswer)) {
      VLOG(2, "%s: answer of %d bytes ignored", pszHandler, static_cast<int>(ctx.nBodyLength));
      CountMalformed(MalformedReason::Oversized);
      return nullptr;
    }
    pKept = KeptRecord(records, pAnswer->szSerial, pszHandler);
    if (pKept == nullptr) return nullptr;
    *pKept = *pAnswer;
  } catch (...) {
    VLOG(1, "%s: catch(...)", pszHandler);
    CountMalformed(MalformedReason::Short);
    return nullptr;
  }
  Notify(byEvent, 0, reinterpret_cast<LPARAM>(pKept));
  return pKept;
}

void CEngOffCmd::ResCmd_GetParam(const DatagramContext& ctx, uint8_t byEvent) {
  KeepAnswer(ctx, byEvent, m_netParams, "CEngOffCmd::ResCmd_GetParam", [](CPacket& body, NetParam& net) {
    ReadNetParamAnswer(body, net);
    return true;
  });
}

void CEngOffCmd::ResCmd_SNConnect(const DatagramContext& ctx, uint8_t byEvent) {
  DServerInfo info;
  try {
    CPacket body(ctx.pBody, ctx.nBodyLength);
    info = ReadDServerAnswer(body);
  } catch (...) {
    VLOG(1, "CEngOffCmd::ResCmd_SNConnect: catch(...)");
    CountMalformed(MalformedReason::Short);
    return;
  }
  Notify(byEvent, 0, reinterpret_cast<LPARAM>(&info));
}

void CEngOffCmd::ResCmd_WriteReq(const DatagramContext& ctx, uint8_t byEvent) {
  VLOG(4, "CEngOffCmd::ResCmd_WriteReq:");
  ResCmd_Raw(ctx, byEvent);
}

void CEngOffCmd::ResCmd_SendFile(const DatagramContext& ctx, uint8_t byEvent) {
  VLOG(4, "CEngOffCmd::ResCmd_SendFile:");
  ResCmd_Raw(ctx, byEvent);
}

void CEngOffCmd::ResCmd_WriteFile(const DatagramContext& ctx, uint8_t byEvent) {
  VLOG(4, "CEngOffCmd::ResCmd_WriteFile:");
  ResCmd_Raw(ctx, byEvent);
}

void CEngOffCmd::ResCmd_WifiQueryRes(const DatagramContext& ctx, uint8_t byEvent) {
  if (const WifiInfo* pKept =
          KeepAnswer(ctx, byEvent, m_wifiInfos, "CEngOffCmd::ResCmd_WifiQueryRes", ReadWifiAnswer))
    LogSurvey(*pKept);
}

void CEngOffCmd::LogSurvey(const WifiInfo& info) {
  if (GetLogLevel() < 4) return;
  const size_t nEntries = WifiSurveyEntryCount(info);
  for (size_t i = 0; i < nEntries; ++i) {
    const WifiSurveyEntry& entry = info.arSurvey[i];
    const int nLength = std::min<int>(entry.bySsidLength, sizeof entry.szSsid);
    WriteDebugLog(4, "CEngOffCmd::ResCmd_WifiQueryRes: Ssid:%.32s, SsidLength:%d, strSsid:%.*s", entry.szSsid,
                  entry.bySsidLength, nLength, entry.szSsid);
  }
}

void CEngOffCmd::ResCmd_3GQueryRes(const DatagramContext& ctx, uint8_t byEvent) {
  KeepAnswer(ctx, byEvent, m_threeGInfos, "CEngOffCmd::ResCmd_3GQueryRes",
             [this](CPacket& body, ThreeGInfo& info) {
               ReadThreeGAnswer(body, m_szCdmaCredential, info);
               return true;
             });
}

void CEngOffCmd::ResCmd_3GStatus(const DatagramContext& ctx, uint8_t byEvent) {
  CPacket body(ctx.pBody, ctx.nBodyLength);
  ThreeGStatus status = ReadThreeGStatusAnswer(body);
  Notify(byEvent, 0, reinterpret_cast<LPARAM>(&status));
}

void CEngOffCmd::ResCmd_Port(const DatagramContext& ctx, uint8_t byEvent) {
  CPacket body(ctx.pBody, ctx.nBodyLength);
  OffPortAnswer answer = ReadPortAnswer(body);
  Notify(byEvent, 0, reinterpret_cast<LPARAM>(&answer));
}

void CEngOffCmd::ResCmd_Result(const DatagramContext& ctx, uint8_t byEvent) {
  CPacket body(ctx.pBody, ctx.nBodyLength);
  OffResultAnswer answer = ReadResultAnswer(body);
  Notify(byEvent, 0, reinterpret_cast<LPARAM>(&answer));
}

void CEngOffCmd::ResCmd_Raw(const DatagramContext& ctx, uint8_t byEvent) {
  RawAnswer raw{ctx.pBody, ctx.nBodyLength};
  Notify(byEvent, 0, reinterpret_cast<LPARAM>(&raw));
}
