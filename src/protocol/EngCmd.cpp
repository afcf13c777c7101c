#include "protocol/EngCmd.h"

#include <arpa/inet.h>

#include <array>
#include <cstring>

#include "lang/LanguageTable.h"
#include "log/DebugLog.h"
#include "log/Exceptions.h"
#include "protocol/CommandHeader.h"
#include "protocol/DiscoveryAnswer.h"
#include "protocol/EngCmdEvents.h"
#include "protocol/Packet.h"
#include "protocol/PacketCipher.h"

namespace {
constexpr uint8_t CMD_DISCOVERY = 0x01;
constexpr uint8_t VIEWER_CLASS_REPORT = 2;
constexpr uint8_t VIEWER_CLASS_PRESET_LIST = 0x0F;

std::string DottedIp(uint32_t ulIp) {
  in_addr a{htonl(ulIp)};
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}
}  // namespace

// Answer and report codes to events. Bodies not parsed here are passed on as RawAnswer.
const CEngCmd::CmdEntry CEngCmd::s_cmdTable[] = {
    {0x08, 0, &CEngCmd::ResCmd_ViewerCmd},
    {0x81, EVT_DISCOVERY, &CEngCmd::ResCmd_UserScan},
    {0xC1, EVT_START_VIDEO, &CEngCmd::ResCmd_Raw},
    {0x84, EVT_ANSWER_84, &CEngCmd::ResCmd_Raw},
    {0x8E, EVT_ANSWER_8E, &CEngCmd::ResCmd_Raw},
    {0x8F, EVT_ANSWER_8F, &CEngCmd::ResCmd_Raw},
    {0x90, EVT_ANSWER_90, &CEngCmd::ResCmd_Raw},
    {0x86, EVT_ANSWER_86, &CEngCmd::ResCmd_Raw},
    {0x43, EVT_ANSWER_43, &CEngCmd::ResCmd_Raw},
    {0x89, EVT_VERSION, &CEngCmd::ResCmd_Raw},
    {0x91, EVT_ANSWER_91, &CEngCmd::ResCmd_Raw},
    {0x97, EVT_ANSWER_97, &CEngCmd::ResCmd_Raw},
    {0x72, EVT_ANSWER_72, &CEngCmd::ResCmd_Raw},
    {0x9C, EVT_NTP, &CEngCmd::ResCmd_Raw},
    {0x9D, EVT_ANSWER_9D, &CEngCmd::ResCmd_Raw},
    {0x9F, EVT_ANSWER_9F, &CEngCmd::ResCmd_Raw},
    {0x9E, EVT_ANSWER_9E, &CEngCmd::ResCmd_Raw},
    {0xA2, EVT_ANSWER_A2, &CEngCmd::ResCmd_Raw},
    {0xA4, EVT_RECORD_INFO, &CEngCmd::ResCmd_Raw},
    {0xCB, EVT_UPNP_STATE, &CEngCmd::ResCmd_Raw},
    {0xA7, EVT_ANSWER_A7, &CEngCmd::ResCmd_Raw},
    {0xA9, EVT_ANSWER_A9, &CEngCmd::ResCmd_Raw},
    {0xCC, EVT_ANSWER_CC, &CEngCmd::ResCmd_Raw},
    {0xB3, EVT_ANSWER_B3, &CEngCmd::ResCmd_Raw},
    {0xB5, EVT_ANSWER_B5, &CEngCmd::ResCmd_Raw},
    {0xB6, EVT_ANSWER_B6, &CEngCmd::ResCmd_Raw},
    {0xC5, EVT_SD_INFO, &CEngCmd::ResCmd_Raw},
    {0xC4, 0, &CEngCmd::ResCmd_Ignore},  // record-query answers: handled by the record engine
    {0x59, 0, &CEngCmd::ResCmd_Ignore},
    {0xD9, 0, &CEngCmd::ResCmd_Ignore},
    {0xC9, EVT_ANSWER_C9, &CEngCmd::ResCmd_Raw},
    {0xCD, EVT_ANSWER_CD, &CEngCmd::ResCmd_Raw},
    {0xAB, EVT_NETWORK_EXTEND, &CEngCmd::ResCmd_Raw},
    {0x93, EVT_RECORD_NAS, &CEngCmd::ResCmd_Raw},
    {0x92, 0, &CEngCmd::ResCmd_Ignore},
    {0x99, EVT_MAIL, &CEngCmd::ResCmd_Raw},
    {0x98, EVT_ANSWER_98, &CEngCmd::ResCmd_Raw},
    {0xAD, EVT_ANSWER_AD, &CEngCmd::ResCmd_Raw},
    {0x9B, EVT_DO, &CEngCmd::ResCmd_Raw},
    {0xAF, EVT_PATROL_SCHEDULE, &CEngCmd::ResCmd_Raw},
    {0xDA, EVT_ANSWER_DA, &CEngCmd::ResCmd_Raw},
    {0xB2, EVT_PORT, &CEngCmd::ResCmd_Raw},
    {0xA6, EVT_VIDEO_SEQUENCE_CHANGED, &CEngCmd::ResCmd_Raw},
    {0xE7, EVT_ANSWER_E7, &CEngCmd::ResCmd_Raw},
    {0xE8, EVT_FRAME_RANGE, &CEngCmd::ResCmd_Raw},
    {0xDD, EVT_ANSWER_DD, &CEngCmd::ResCmd_Raw},
    {0xDE, EVT_ANSWER_DE, &CEngCmd::ResCmd_Raw},
};

// Viewer reports of class 2: sub-command to event. The sub-report (from body offset 7) is passed on.
const CEngCmd::ViewerEntry CEngCmd::s_viewerTable[] = {
    {0x00000004, EVT_VIEWER_0004, &CEngCmd::ResCmd_Raw},
    {0x00000010, EVT_PTZ_REPORT, &CEngCmd::ResCmd_Raw},
    {0x00000040, EVT_CAPABILITY, &CEngCmd::ResCmd_Raw},
    {0x00000080, 0, &CEngCmd::ResCmd_Ignore},
    {0x00000101, EVT_VIEWER_0101, &CEngCmd::ResCmd_Raw},
    {0x00000400, EVT_VIEWER_0400, &CEngCmd::ResCmd_Raw},
    {0x00002000, EVT_VIDEO_REPORT, &CEngCmd::ResCmd_Raw},
    {0x01000000, EVT_MOTION_PARAM, &CEngCmd::ResCmd_Raw},
    {0x04000000, EVT_VIEWER_04000000, &CEngCmd::ResCmd_Raw},
    {0x40000000, EVT_VOLUME, &CEngCmd::ResCmd_Raw},
    {0x80000001, EVT_TIME_FORMAT, &CEngCmd::ResCmd_Raw},
    {0x80000008, EVT_ALARM_TIME, &CEngCmd::ResCmd_Raw},
    {0x80000020, EVT_AUTO_SCAN, &CEngCmd::ResCmd_Raw},
    {0x80000040, EVT_VIEWER_80000040, &CEngCmd::ResCmd_Raw},
    {0x80000080, EVT_RTSP_REPORT, &CEngCmd::ResCmd_Raw},
    {0x80000081, EVT_SNAPSHOT_SERVER, &CEngCmd::ResCmd_Raw},
    {0x80000093, EVT_VIEWER_80000093, &CEngCmd::ResCmd_Raw},
    {0x80000094, EVT_VIEWER_80000094, &CEngCmd::ResCmd_Raw},
};

CEngCmd::CEngCmd(CEventLoop& loop, CSocketManager& sockets, bool bEncryptOnly)
    : CEngBase(loop), m_loop(loop), m_sockets(sockets), m_bEncryptOnly(bEncryptOnly) {}


std::vector<uint8_t> CEngCmd::BuildDiscoveryRequest() const {
  std::array<uint8_t, COMMAND_BUFFER_SIZE> buffer;
  size_t n = BuildCommand(buffer.data(), buffer.size(), CMD_DISCOVERY, m_ulLocalIp, 0, nullptr, 0);
  return {buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(n)};
}

bool CEngCmd::Initialize(uint32_t ulLocalIp) {
  TraceOut(0, "CEngCmd::Initialize localIp %x %s \n", ulLocalIp, DottedIp(ulLocalIp).c_str());
  m_ulLocalIp = ulLocalIp;
  m_dwPlainSendGroup = CSocketBase::ParseIpAddress(PLAIN_SEND_GROUP, false);
  m_dwEncryptedSendGroup = CSocketBase::ParseIpAddress(ENCRYPTED_SEND_GROUP, false);

  m_pPlainGroup = m_sockets.RegisterSocket(CSocketBase::ParseIpAddress(PLAIN_LISTEN_GROUP, false), PLAIN_PORT,
                                           true, this);
  m_pEncryptedGroup = m_sockets.RegisterSocket(CSocketBase::ParseIpAddress(ENCRYPTED_LISTEN_GROUP, false),
                                               ENCRYPTED_PORT, true, this);

  std::vector<uint8_t> request = BuildDiscoveryRequest();
  m_pPlainSweep = m_sockets.RegisterSweepSocket(PLAIN_UNICAST_PORT, request.data(), request.size(), this);
  EncipherDatagram(request.data(), request.size());
  m_pEncryptedSweep = m_sockets.RegisterSweepSocket(ENCRYPTED_UNICAST_PORT, request.data(), request.size(), this);
  return true;
}

void CEngCmd::Search() {
  std::vector<uint8_t> request = BuildDiscoveryRequest();
  m_sockets.SendTo(request.data(), request.size(), m_dwPlainSendGroup, PLAIN_PORT, m_pPlainGroup, 0);
  EncipherDatagram(request.data(), request.size());
  m_sockets.SendTo(request.data(), request.size(), m_dwEncryptedSendGroup, ENCRYPTED_PORT, m_pEncryptedGroup, 0);
}

void CEngCmd::SearchUnicast() {
  std::vector<uint8_t> request = BuildDiscoveryRequest();
  for (const CameraItem& item : m_cameras.Items())
    if (!item.bUseEncryptedProtocol)
      m_sockets.SendTo(request.data(), request.size(), item.dwIP, PLAIN_UNICAST_PORT, m_pPlainSweep, 0);
  EncipherDatagram(request.data(), request.size());
  for (const CameraItem& item : m_cameras.Items())
    if (item.bUseEncryptedProtocol)
      m_sockets.SendTo(request.data(), request.size(), item.dwIP, ENCRYPTED_UNICAST_PORT, m_pEncryptedSweep, 0);
}

void CEngCmd::UserScan() {
  m_sockets.StartSweep(m_pPlainSweep);
  m_sockets.StartSweep(m_pEncryptedSweep);
}

void CEngCmd::SendToDevice(const uint8_t* pData, size_t nLength, uint32_t dwDVIPID) {
  const CameraItem* pItem = FindItemById(dwDVIPID, false);
  if (pItem == nullptr || nLength == 0) return;
  std::vector<uint8_t> datagram(pData, pData + nLength);
  const bool bEncrypted = pItem->bUseEncryptedProtocol != 0;
  if (bEncrypted) EncipherDatagram(datagram.data(), datagram.size());

  if (pItem->bAnsweredByMulticast && !pItem->bReachedByUnicast) {
    if (bEncrypted)
      m_sockets.SendTo(datagram.data(), datagram.size(), m_dwEncryptedSendGroup, ENCRYPTED_PORT, m_pEncryptedGroup, 0);
    else
      m_sockets.SendTo(datagram.data(), datagram.size(), m_dwPlainSendGroup, PLAIN_PORT, m_pPlainGroup, 0);
  } else if (bEncrypted) {
    m_sockets.SendTo(datagram.data(), datagram.size(), pItem->dwIP, ENCRYPTED_UNICAST_PORT, m_pEncryptedSweep, 0);
  } else {
    m_sockets.SendTo(datagram.data(), datagram.size(), pItem->dwIP, PLAIN_UNICAST_PORT, m_pPlainSweep, 0);
  }
}

void CEngCmd::OnReceive(const uint8_t* pData, int nLength, uint32_t dwAddress, uint16_t usPort,
                        SocketGroup* pGroup, UINT uMsg) {
  if (nLength <= 0) return;
  const bool bPlain = pGroup == m_pPlainGroup || pGroup == m_pPlainSweep;
  const bool bEncrypted = pGroup == m_pEncryptedGroup || pGroup == m_pEncryptedSweep;
  if (!bPlain && !bEncrypted) return;
  if (bPlain && m_bEncryptOnly) return;

  std::array<uint8_t, COMMAND_BUFFER_SIZE> datagram;
  const size_t n = std::min(static_cast<size_t>(nLength), datagram.size());
  std::memcpy(datagram.data(), pData, n);
  if (bEncrypted) DecipherDatagram(datagram.data(), n);
  const bool bMulticast = pGroup == m_pPlainGroup || pGroup == m_pEncryptedGroup;
  DispatchCmd({datagram.data(), n}, dwAddress, usPort, bMulticast, bEncrypted, uMsg);
}

void CEngCmd::DispatchCmd(std::span<uint8_t> datagram, uint32_t dwAddress, uint16_t usPort, bool bMulticast,
                          bool bEncrypted, UINT uMsg) {
  try {
    CommandHeader header;
    if (!ParseHeader(datagram.data(), datagram.size(), m_ulLocalIp, header)) return;
    ++m_ulDispatched;
    DatagramContext ctx{header.pBody, header.nBodyLength, dwAddress, usPort, bMulticast, header.dwSourceId,
                        uMsg,         bEncrypted};
    for (const CmdEntry& entry : s_cmdTable)
      if (entry.byCode == header.byCode) {
        (this->*entry.pHandler)(ctx, entry.byEvent);
        return;
      }
  } catch (const CMyExceptionExit&) {
    VLOG(1, "CEngCmd::DispatchCmd: catch(CMyExceptionExit)");
  } catch (...) {
    VLOG(1, "CEngCmd::DispatchCmd: catch(...)");
  }
}

void CEngCmd::OnScanFinished(int /*nFlag*/, SocketGroup* /*pGroup*/) { Notify(EVT_SCAN_FINISHED, 1, 0); }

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

void CEngCmd::ResCmd_ViewerCmd(const DatagramContext& ctx, uint8_t /*byEvent*/) {
  CPacket body(ctx.pBody, ctx.nBodyLength);
  const uint8_t byClass = body.ReadU8();
  if (byClass == VIEWER_CLASS_PRESET_LIST) {
    ResCmd_Raw(ctx, EVT_PRESET_LIST);
    return;
  }
  if (byClass != VIEWER_CLASS_REPORT) return;
  body.Skip(2);
  const uint32_t dwSubCommand = body.ReadU32();
  for (const ViewerEntry& entry : s_viewerTable)
    if (entry.dwSubCommand == dwSubCommand) {
      DatagramContext sub = ctx;
      sub.pBody = ctx.pBody + body.Position();
      sub.nBodyLength = ctx.nBodyLength - body.Position();
      (this->*entry.pHandler)(sub, entry.byEvent);
      return;
    }
  DisabledTrace("Error online command:%x", dwSubCommand);
}

void CEngCmd::ResCmd_Raw(const DatagramContext& ctx, uint8_t byEvent) {
  RawAnswer raw{ctx.pBody, ctx.nBodyLength};
  Notify(byEvent, ctx.dwDVIPID, reinterpret_cast<LPARAM>(&raw));
}

void CEngCmd::ResCmd_Ignore(const DatagramContext&, uint8_t) {}
