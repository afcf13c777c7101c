/*
 * Runs discovery and commands over two multicast listening sockets and two unicast sweep sockets,
 * one of each for the plain and the encrypted channel. Initialize must run first, as it sets the
 * local address used in every built header and registers the sockets the other methods send on.
 * Search, SearchUnicast and UserScan send discovery requests. SendToDevice routes a command to a
 * known camera by how that camera last answered, enciphering it for encrypted ones. Received
 * datagrams pass through OnReceive, which classifies them by socket, and DispatchDatagram, which
 * copies and deciphers them for DispatchCmd.
 */
#include "protocol/EngCmd.h"

#include <array>
#include <cstring>

#include "log/DebugLog.h"
#include "net/IpText.h"
#include "protocol/CommandHeader.h"
#include "protocol/EngCmdEvents.h"
#include "protocol/PacketCipher.h"

namespace {
constexpr uint8_t CMD_DISCOVERY = 0x01;
}  // namespace

CEngCmd::CEngCmd(CEventLoop& loop, CSocketManager& sockets, bool bEncryptOnly)
    : CEngBase(loop, "CEngCmd"), m_loop(loop), m_sockets(sockets), m_bEncryptOnly(bEncryptOnly) {}

// The request is a bare 16-byte header addressed to all cameras (destination 0) with no body; a
// fresh plain copy is built for each use, because enciphering works in place.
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

  // The listeners join the listen groups, while sends go to the separate send groups parsed above.
  m_pPlainGroup = m_sockets.RegisterSocket(CSocketBase::ParseIpAddress(PLAIN_LISTEN_GROUP, false), PLAIN_PORT,
                                           true, this);
  m_pEncryptedGroup = m_sockets.RegisterSocket(CSocketBase::ParseIpAddress(ENCRYPTED_LISTEN_GROUP, false),
                                               ENCRYPTED_PORT, true, this);

  std::vector<uint8_t> request = BuildDiscoveryRequest();
  // The plain sweep socket is registered before the request is enciphered in place, so each sweep
  // socket gets the form for its channel.
  m_pPlainSweep = m_sockets.RegisterSweepSocket(PLAIN_UNICAST_PORT, request.data(), request.size(), this);
  EncipherDatagram(request.data(), request.size());
  m_pEncryptedSweep =
      m_sockets.RegisterSweepSocket(ENCRYPTED_UNICAST_PORT, request.data(), request.size(), this);
  return true;
}

void CEngCmd::Search() {
  std::vector<uint8_t> request = BuildDiscoveryRequest();
  // The plain copy goes first, then the same buffer is enciphered for the encrypted group.
  m_sockets.SendTo(request.data(), request.size(), m_dwPlainSendGroup, PLAIN_PORT, m_pPlainGroup, 0);
  EncipherDatagram(request.data(), request.size());
  m_sockets.SendTo(request.data(), request.size(), m_dwEncryptedSendGroup, ENCRYPTED_PORT, m_pEncryptedGroup,
                   0);
}

// Each camera is asked at its address, and a camera linked by Wi-Fi also at its wired address.
void CEngCmd::SearchUnicast() {
  std::vector<uint8_t> request = BuildDiscoveryRequest();
  const auto askAll = [&](bool bEncrypted, uint16_t usPort, SocketGroup* pGroup) {
    for (const CameraItem& item : m_cameras.Items()) {
      // Each camera is asked only on the channel it last used.
      if ((item.bUseEncryptedProtocol != 0) != bEncrypted) continue;
      m_sockets.SendTo(request.data(), request.size(), item.dwIP, usPort, pGroup, 0);
      const std::string serial(item.szSerial, strnlen(item.szSerial, sizeof item.szSerial));
      // The second address comes from the optional lookup callback, keyed by the serial up to its
      // first NUL; 0 means there is none.
      if (const uint32_t dwSecond =
              m_secondAddressLookup ? m_secondAddressLookup(serial.c_str(), item.dwIP) : 0)
        m_sockets.SendTo(request.data(), request.size(), dwSecond, usPort, pGroup, 0);
    }
  };
  askAll(false, PLAIN_UNICAST_PORT, m_pPlainSweep);
  // Enciphered once, after all plain requests have gone out.
  EncipherDatagram(request.data(), request.size());
  askAll(true, ENCRYPTED_UNICAST_PORT, m_pEncryptedSweep);
}

void CEngCmd::UserScan() {
  m_sockets.StartSweep(m_pPlainSweep);
  m_sockets.StartSweep(m_pEncryptedSweep);
}

// A recorder's own record has children, so it is looked up like a discovery answer (records with
// children first); a lookup among the others only would drop every request to a recorder.
bool CEngCmd::SendToDevice(const uint8_t* pData, size_t nLength, uint32_t dwDVIPID) {
  const CameraItem* pItem = m_cameras.FindAnswering(dwDVIPID);
  // Unknown cameras and empty data are refused.
  if (pItem == nullptr || nLength == 0) return false;
  std::vector<uint8_t> datagram(pData, pData + nLength);
  const bool bEncrypted = pItem->bUseEncryptedProtocol != 0;
  if (bEncrypted) EncipherDatagram(datagram.data(), datagram.size());

  // A camera heard only by multicast and not flagged as reachable by unicast is addressed through
  // its channel's send group; otherwise it gets a unicast on its channel's sweep socket.
  if (pItem->bAnsweredByMulticast && !pItem->bReachedByUnicast) {
    if (bEncrypted)
      m_sockets.SendTo(datagram.data(), datagram.size(), m_dwEncryptedSendGroup, ENCRYPTED_PORT,
                       m_pEncryptedGroup, 0);
    else
      m_sockets.SendTo(datagram.data(), datagram.size(), m_dwPlainSendGroup, PLAIN_PORT, m_pPlainGroup, 0);
  } else if (bEncrypted) {
    m_sockets.SendTo(datagram.data(), datagram.size(), pItem->dwIP, ENCRYPTED_UNICAST_PORT, m_pEncryptedSweep,
                     0);
  } else {
    m_sockets.SendTo(datagram.data(), datagram.size(), pItem->dwIP, PLAIN_UNICAST_PORT, m_pPlainSweep, 0);
  }
  return true;
}

bool CEngCmd::SendCommand(uint8_t byCode, uint32_t dwDVIPID, std::span<const uint8_t> body) {
  std::array<uint8_t, COMMAND_BUFFER_SIZE> datagram;
  // The header carries the camera's raw id as its destination.
  const size_t n =
      BuildCommand(datagram.data(), datagram.size(), byCode, m_ulLocalIp, dwDVIPID, body.data(), body.size());
  return SendToDevice(datagram.data(), n, dwDVIPID);
}

const CapabilityInfo* CEngCmd::GetCapability(uint32_t dwDVIPID) const {
  auto it = m_capabilities.find(dwDVIPID);
  return it == m_capabilities.end() ? nullptr : &it->second;
}

const PresetList* CEngCmd::GetPresetList(uint32_t dwDVIPID) const {
  auto it = m_presetLists.find(dwDVIPID);
  return it == m_presetLists.end() ? nullptr : &it->second;
}

void CEngCmd::ForgetCamera(uint32_t dwDVIPID) {
  const CameraItem* pRoot = m_cameras.FindTopLevelById(dwDVIPID);
  if (pRoot == nullptr) return;
  // Ids are collected before Remove, since the record and its children go with it.
  std::vector<uint32_t> ids{pRoot->dwDVIPID};
  for (const CameraItem& child : pRoot->children) ids.push_back(child.dwDVIPID);
  m_cameras.Remove(dwDVIPID);
  for (uint32_t dwId : ids) {
    // The data of an id that still answers through another record is kept.
    if (m_cameras.FindAnswering(dwId) != nullptr) continue;
    m_capabilities.erase(dwId);
    m_presetLists.erase(dwId);
  }
}

int CEngCmd::CategoryOf(uint32_t dwDVIPID) {
  // The category is this camera's capability UI type, else its parent's for a child, else 0.
  if (const CapabilityInfo* pCap = GetCapability(dwDVIPID)) return static_cast<int>(pCap->dwCameraUIType);
  const CameraItem* pItem = m_cameras.FindAnswering(dwDVIPID);
  if (pItem != nullptr && pItem->pParent != nullptr)
    if (const CapabilityInfo* pCap = GetCapability(pItem->pParent->dwDVIPID))
      return static_cast<int>(pCap->dwCameraUIType);
  return 0;
}

void CEngCmd::OnReceive(const uint8_t* pData, int nLength, uint32_t dwAddress, uint16_t usPort,
                        SocketGroup* pGroup, UINT uMsg) {
  if (nLength <= 0) return;
  // Datagrams from sockets other than these four are ignored, and plain ones are also dropped in
  // encrypt-only mode.
  const bool bPlain = pGroup == m_pPlainGroup || pGroup == m_pPlainSweep;
  const bool bEncrypted = pGroup == m_pEncryptedGroup || pGroup == m_pEncryptedSweep;
  if (!bPlain && !bEncrypted) return;
  if (bPlain && m_bEncryptOnly) return;
  // Only the two group sockets count as multicast.
  const bool bMulticast = pGroup == m_pPlainGroup || pGroup == m_pEncryptedGroup;
  DispatchDatagram({pData, static_cast<size_t>(nLength)}, dwAddress, usPort, bMulticast, bEncrypted, uMsg);
}

void CEngCmd::DispatchDatagram(std::span<const uint8_t> received, uint32_t dwAddress, uint16_t usPort,
                               bool bMulticast, bool bEncrypted, UINT uMsg) {
  if (received.empty()) {
    VLOG(5, "CEngCmd::DispatchDatagram: empty datagram dropped");
    return;
  }
  std::array<uint8_t, COMMAND_BUFFER_SIZE> datagram;
  // Longer datagrams are cut to 2560 bytes; deciphering runs on this copy and leaves the received
  // buffer as it was.
  const size_t n = std::min(received.size(), datagram.size());
  std::memcpy(datagram.data(), received.data(), n);
  if (bEncrypted) DecipherDatagram(datagram.data(), n);
  DispatchCmd({datagram.data(), n}, dwAddress, usPort, bMulticast, bEncrypted, uMsg);
}

// A finished sweep raises EVT_SCAN_FINISHED with wParam 1.
void CEngCmd::OnScanFinished(int /*nFlag*/, SocketGroup* /*pGroup*/) { Notify(EVT_SCAN_FINISHED, 1, 0); }
