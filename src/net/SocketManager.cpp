/*
 * Groups are built by NewGroup and filled with one socket per local address. Enter then maps each
 * socket's message number, uBaseMsg + i, to its group and keeps ownership. Every socket notifies
 * the manager's window. OnMessage sends socket messages to OnSocketMessage, which reads datagrams
 * into the group's shared buffer and hands each one to the receiver. It sends sweep completions to
 * OnSweepFinished, which counts them against all registered sweep sockets.
 */
#include "net/SocketManager.h"

#include "log/DebugLog.h"
#include "net/SocketUdpSweep.h"

CSocketManager::CSocketManager(CEventLoop& loop)
    : m_loop(loop), m_hWnd(loop.CreateWindow(this)), m_uSweepStep_ms(CSocketUdpSweep::kDefaultStep_ms) {}

CSocketManager::~CSocketManager() {
  // The map holds raw pointers into m_groups, so it is emptied before the groups are destroyed.
  m_mapSockets.clear();
  m_groups.clear();
  m_loop.DestroyWindow(m_hWnd);
}

std::unique_ptr<SocketGroup> CSocketManager::NewGroup(uint32_t dwGroupIp, uint16_t usPort, bool bIsCmdPort,
                                                      ISocketReceiver* pReceiver) const {
  auto pGroup = std::make_unique<SocketGroup>();
  pGroup->dwGroupIp = dwGroupIp;
  pGroup->usPort = usPort;
  pGroup->bIsCmdPort = bIsCmdPort;
  // Numbers follow on from those already entered, since the map has one entry per socket: a first
  // group of 3 sockets gets 0x8000 to 0x8002, and the next starts at 0x8003. A group lost to a
  // bind exception never enters, so its numbers are handed out again.
  pGroup->uBaseMsg = kSocketMsgBase + UINT(m_mapSockets.size());
  pGroup->pReceiver = pReceiver;
  pGroup->byRecvBuffer.resize(bIsCmdPort ? SocketGroup::kCommandBufferSize : SocketGroup::kMediaBufferSize);
  return pGroup;
}

SocketGroup* CSocketManager::Enter(std::unique_ptr<SocketGroup> pGroup) {
  SocketGroup* pRaw = pGroup.get();
  for (size_t i = 0; i < pRaw->pSockets.size(); ++i) m_mapSockets[pRaw->uBaseMsg + UINT(i)] = pRaw;
  m_groups.push_back(std::move(pGroup));
  return pRaw;
}

SocketGroup* CSocketManager::RegisterSocket(uint32_t dwGroupIp, uint16_t usPort, bool bIsCmdPort,
                                            ISocketReceiver* pReceiver) {
  std::vector<uint32_t> localIps = CSocketBase::GetLocalIPs();
  if (localIps.empty()) return nullptr;
  // Sockets made before a bind failure go with the unfinished group.
  std::unique_ptr<SocketGroup> pGroup = NewGroup(dwGroupIp, usPort, bIsCmdPort, pReceiver);
  for (size_t i = 0; i < localIps.size(); ++i) {
    auto pSocket = std::make_unique<CSocketUdp>(m_loop);
    pSocket->SetMode(m_nMode);
    // Mode and target are set before opening: Bind registers with the capture receiver according
    // to the mode and applies the stored target through AsyncSelect, and SetNotify routes by mode.
    pSocket->SetNotify(m_hWnd, pGroup->uBaseMsg + UINT(i));
    if (dwGroupIp != 0)
      pSocket->OpenMulticast(dwGroupIp, usPort, localIps[i]);
    else
      pSocket->Open(localIps[i], usPort);
    pSocket->SetSendInterface(i);
    // Set after opening, because the hooks take the port that Bind stored.
    if (!bIsCmdPort) pSocket->SetMediaHooks(&m_mediaHooks);
    pGroup->pSockets.push_back(std::move(pSocket));
  }
  return Enter(std::move(pGroup));
}

SocketGroup* CSocketManager::RegisterSweepSocket(uint16_t usPort, const uint8_t* pPacket, int nLength,
                                                 ISocketReceiver* pReceiver) {
  std::vector<uint32_t> localIps = CSocketBase::GetLocalIPs();
  if (localIps.empty()) return nullptr;
  std::unique_ptr<SocketGroup> pGroup = NewGroup(0, usPort, true, pReceiver);
  std::vector<CSocketUdpSweep*> sweepers;
  for (size_t i = 0; i < localIps.size(); ++i) {
    auto pSocket = std::make_unique<CSocketUdpSweep>(m_loop);
    pSocket->SetMode(m_nMode);
    pSocket->SetNotify(m_hWnd, pGroup->uBaseMsg + UINT(i));
    pSocket->Open(localIps[i], usPort);
    pSocket->SetSendInterface(i);
    pSocket->SetSweepStep(m_uSweepStep_ms);
    pSocket->SetSweepPacket(pPacket, nLength, usPort);
    sweepers.push_back(pSocket.get());
    pGroup->pSockets.push_back(std::move(pSocket));
  }
  // The total grows with every sweep registration and is added before any sweep starts, so
  // OnSweepFinished compares against every sweep socket.
  m_nSweepSockets += int(sweepers.size());
  for (CSocketUdpSweep* pSweeper : sweepers) pSweeper->StartSweep(m_hWnd, kSweepFinishedMsg);
  return Enter(std::move(pGroup));
}

CSocketUdp* CSocketManager::FindSocket(UINT uMsg) const {
  auto it = m_mapSockets.find(uMsg);
  // Example: message 0x8004 in a group based at 0x8003 gives that group's socket 1.
  return it == m_mapSockets.end() ? nullptr : it->second->pSockets[uMsg - it->second->uBaseMsg].get();
}

int CSocketManager::SendTo(const uint8_t* pData, int nLength, uint32_t dwAddress, uint16_t usPort,
                           SocketGroup* pGroup, UINT uMsg) {
  if (CSocketUdp* pSocket = FindSocket(uMsg)) return pSocket->SendTo(pData, nLength, dwAddress, usPort);
  if (pGroup == nullptr) return 0;
  for (auto& pSocket : pGroup->pSockets) pSocket->SendTo(pData, nLength, dwAddress, usPort);
  // Per-socket results are ignored; for example, a length of 70000 is reported as 4464.
  return nLength & 0xFFFF;
}

void CSocketManager::StartSweep(SocketGroup* pGroup) {
  m_nSweepsFinished = 0;
  if (pGroup == nullptr) return;
  for (auto& pSocket : pGroup->pSockets)
    if (auto* pSweeper = dynamic_cast<CSocketUdpSweep*>(pSocket.get()))
      pSweeper->StartSweep(m_hWnd, kSweepFinishedMsg);
}

uint32_t CSocketManager::GetListenIp(UINT uMsg) const {
  CSocketUdp* pSocket = FindSocket(uMsg);
  uint32_t dwIp = pSocket ? pSocket->GetLocalIp() : 0;
  DisabledTrace("!!!!!!!!!!!listen ip=%x", dwIp);
  return dwIp;
}

LRESULT CSocketManager::OnMessage(HWND, UINT uMsg, WPARAM, LPARAM lParam) {
  try {
    if (uMsg >= kSocketMsgBase)
      OnSocketMessage(uMsg, lParam);
    else if (uMsg == kSweepFinishedMsg)
      OnSweepFinished();
  } catch (...) {
    VLOG(1, "CSocketManager::WndProc: exception!");
  }
  return 0;
}

void CSocketManager::OnSocketMessage(UINT uMsg, LPARAM lParam) {
  auto it = m_mapSockets.find(uMsg);
  // Only FD_READ in the low 16 bits is handled, and unknown message numbers are ignored.
  if (it == m_mapSockets.end() || (lParam & 0xFFFF) != FD_READ) return;
  SocketGroup& group = *it->second;
  CSocketUdp& socket = *group.pSockets[uMsg - group.uBaseMsg];
  uint8_t* pBuffer = group.byRecvBuffer.data();
  const int nSize = int(group.byRecvBuffer.size());
  for (int nRead = 0; nRead < kMaxReadsPerNotification; ++nRead) {
    VLOG(5, "CSocketManager::WndProc: Recv begin");
    uint32_t dwIp = 0;
    uint16_t usPort = 0;
    int rt;
    if (group.bIsCmdPort) {
      rt = socket.ReceiveFrom(pBuffer, nSize, &dwIp, &usPort);
    } else {
      rt = socket.ReceiveMediaPacket(pBuffer, nSize, &dwIp, &usPort);
      VLOG(5, "CSocketManager::WndProc: ReceiveMediaPacket");
    }
    VLOG(5, "CSocketManager::WndProc: bIsCmdPort:%d, rt:%d, nDataLen:%d, dwIP:%d, usPort:%d",
         group.bIsCmdPort, rt, nSize, dwIp, usPort);
    // A result of 0 or less (nothing ready) ends the drain. Each datagram overwrites the shared
    // buffer, so the receiver must use it before returning.
    if (rt <= 0) break;
    if (group.pReceiver != nullptr) group.pReceiver->OnReceive(pBuffer, rt, dwIp, usPort, &group, uMsg);
  }
}

void CSocketManager::OnSweepFinished() {
  // Example: two sweep registrations of 3 sockets make 6. Receivers are told only on the sixth
  // message, once per map entry, so a group of 3 sockets gets 3 calls.
  if (++m_nSweepsFinished != m_nSweepSockets) return;
  for (auto& [uMsg, pGroup] : m_mapSockets)
    if (pGroup->pReceiver != nullptr) pGroup->pReceiver->OnScanFinished(0, pGroup);
}
