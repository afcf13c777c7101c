#include "net/SocketUdp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cerrno>

#include "lang/TextFormat.h"
#include "lang/TextIds.h"
#include "log/DebugLog.h"
#include "log/Exceptions.h"
#include "net/IpText.h"
#include "net/LocalIp.h"
#include "net/PacketCapture.h"

namespace {

sockaddr_in MakeAddress(uint32_t dwAddress, uint16_t usPort) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(usPort);
  addr.sin_addr.s_addr = htonl(dwAddress);
  return addr;
}

bool SetIntOption(int hSocket, int nLevel, int nName, int nValue) {
  return setsockopt(hSocket, nLevel, nName, &nValue, sizeof nValue) == 0;
}

}  // namespace

CSocketUdp::CSocketUdp(CEventLoop& loop) : CSocketBase(loop), m_hOwnWnd(loop.CreateWindow(this)) {}

CSocketUdp::~CSocketUdp() {
  Close();
  m_loop.DestroyWindow(m_hOwnWnd);
}

int CSocketUdp::Open(uint32_t dwLocalIp, uint16_t usPort) {
  return Bind(dwLocalIp, dwLocalIp, usPort, false);
}

int CSocketUdp::OpenMulticast(uint32_t dwGroupIp, uint16_t usPort, uint32_t dwLocalIp) {
  if (!Bind(dwGroupIp, dwLocalIp, usPort, true)) return 0;
  m_dwGroupIp = dwGroupIp;
  ip_mreq mreq{};
  mreq.imr_multiaddr.s_addr = htonl(dwGroupIp);
  mreq.imr_interface.s_addr = htonl(dwLocalIp);
  m_bJoined = setsockopt(m_hSocket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &mreq, sizeof mreq) == 0;
  return m_bJoined ? 1 : 0;
}

int CSocketUdp::Bind(uint32_t dwBindIp, uint32_t dwLocalIp, uint16_t usPort, bool bGroup) {
  if (m_bOpened) Close();
  m_dwLocalIp = dwLocalIp;
  m_usPort = usPort;
  m_dwGroupIp = 0;
  m_bJoined = false;
  if (!CreateSocket()) return 0;
  AsyncSelect(m_hWnd, m_uMsg);
  if (bGroup) {
    // Several sockets (one per interface) share the group's address and port; each keeps only
    // its own interface's datagrams: IP_MULTICAST_ALL off limits it to groups joined on this socket,
    // the packet info check drops the rest.
    SetIntOption(m_hSocket, SOL_SOCKET, SO_REUSEADDR, 1);
    SetIntOption(m_hSocket, IPPROTO_IP, IP_MULTICAST_ALL, 0);
    SetIntOption(m_hSocket, IPPROTO_IP, IP_PKTINFO, 1);
  }
  m_batch.SetInterfaceFilter(bGroup ? InterfaceIndexOf(dwLocalIp) : 0);
  sockaddr_in addr = MakeAddress(dwBindIp, usPort);
  if (bind(m_hSocket, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
    DisabledTrace("Bind Error=%x Port=%d", errno, usPort);
    Close();
    throw CExceptionBase(FormatText(IDS_UDP_PORT_BIND_ERROR, usPort));
  }
  SetReceiveBuffer();
  DisabledTrace("Register Socket:Mode %d, port=%d", m_nMode, usPort);
  m_bCaptureFeeds = m_nMode != MODE_SOCKET && RegisterCapturedPort(this, dwLocalIp, usPort);
  m_bOpened = true;
  return 1;
}

void CSocketUdp::SetReceiveBuffer() {
  if (!SetIntOption(m_hSocket, SOL_SOCKET, SO_RCVBUFFORCE, kReceiveBufferBytes))
    SetIntOption(m_hSocket, SOL_SOCKET, SO_RCVBUF, kReceiveBufferBytes);
  int nEffective = GetReceiveBufferSize();
  if (nEffective < kReceiveBufferBytes)
    VLOG(2, "CSocketUdp::Open: receive buffer %d bytes, wanted %d (raise net.core.rmem_max)", nEffective,
         kReceiveBufferBytes);
}

int CSocketUdp::GetReceiveBufferSize() const {
  int nSize = 0;
  socklen_t nLen = sizeof nSize;
  return getsockopt(m_hSocket, SOL_SOCKET, SO_RCVBUF, &nSize, &nLen) == 0 ? nSize : 0;
}

void CSocketUdp::Close() {
  if (m_nMode != MODE_SOCKET) UnregisterCapturedPort(this, m_dwLocalIp, m_usPort);
  m_loop.KillTimer(m_hOwnWnd, kReceivePathTimerId);
  CloseSocket();
  m_batch.Clear();
  m_bOpened = false;
}

void CSocketUdp::SetMode(int nMode) {
  m_nMode = nMode;
  m_nReceiveState = nMode == MODE_SOCKET    ? RECV_SOCKET
                    : nMode == MODE_CAPTURE ? RECV_CAPTURE
                                            : RECV_UNDECIDED;
}

void CSocketUdp::SetNotify(HWND hWnd, UINT uMsg) {
  if (m_nMode == MODE_AUTO) {
    m_hOwnerWnd = hWnd;
    AsyncSelect(m_hOwnWnd, uMsg);
  } else {
    AsyncSelect(hWnd, uMsg);
  }
}

int CSocketUdp::ReceiveFrom(uint8_t* pBuffer, int nSize, uint32_t* pdwAddress, uint16_t* pusPort) {
  if (m_nReceiveState == RECV_SOCKET) return m_batch.Read(m_hSocket, pBuffer, nSize, pdwAddress, pusPort);
  return ReadCapturedPacket(pBuffer, nSize, pdwAddress, pusPort);
}

int CSocketUdp::ReceiveMediaPacket(uint8_t* pBuffer, int nSize, uint32_t* pdwAddress, uint16_t* pusPort) {
  auto read = [this](uint8_t* pDatagram, int nDatagramSize, uint32_t* pdwIp, uint16_t* pusFromPort) {
    return ReceiveFrom(pDatagram, nDatagramSize, pdwIp, pusFromPort);
  };
  return m_reassembly.Receive(read, m_loop.GetTickCount(), pBuffer, nSize, pdwAddress, pusPort);
}

void CSocketUdp::SetMediaHooks(MediaSocketHooks* pHooks) {
  m_reassembly.SetHooks(pHooks, m_usPort);
  m_loop.SetTimer(m_hOwnWnd, kMediaPurgeTimerId, CMediaReassembly::kPurgeInterval_ms);
}

int CSocketUdp::SendTo(const uint8_t* pData, int nLength, uint32_t dwAddress, uint16_t usPort) {
  return SendToSocket(m_hSocket, pData, nLength, dwAddress, usPort);
}

int CSocketUdp::SendToSocket(int hSocket, const uint8_t* pData, int nLength, uint32_t dwAddress,
                             uint16_t usPort) {
  sockaddr_in to = MakeAddress(dwAddress, usPort);
  ssize_t nSent = sendto(hSocket, pData, size_t(nLength < 0 ? 0 : nLength), 0,
                         reinterpret_cast<const sockaddr*>(&to), sizeof to);
  if (nSent < 0) {
    DisabledTrace("Send To %s:%d error, reason:%x\n", DottedIp(dwAddress), usPort, errno);
    return -1;
  }
  return int(nSent);
}

// Receive-path choice of automatic mode. The socket's own window takes its notifications until
// the path is decided: a captured datagram switches to the capture queue for good; otherwise the
// socket reads itself from kReceivePathDelay_ms after its first datagram, or at once when no
// capture receiver feeds it (no capture rights, --no-capture, or no adapter with its address).
LRESULT CSocketUdp::OnMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  if (uMsg == WM_TIMER) {
    if (wParam == kReceivePathTimerId) OnReceivePathTimer();
    if (wParam == kMediaPurgeTimerId) m_reassembly.PurgeIdle(m_loop.GetTickCount());
  } else if (uMsg == m_uMsg) {
    if ((lParam & 0xFFFF) == FD_READ)
      OnOwnReadNotification(wParam);
    else
      m_loop.SendMessage(m_hOwnerWnd, uMsg, wParam, lParam);
  }
  return 0;
}

void CSocketUdp::OnOwnReadNotification(WPARAM wParam) {
  if (wParam != 0) {
    // The socket itself is readable. The datagram stays in it; readiness is level-triggered, so
    // stop watching until the timer hands the socket to the owner.
    m_nReceiveState = RECV_SOCKET;
    m_loop.UnwatchSocket(m_hSocket);
    if (m_bCaptureFeeds)
      m_loop.SetTimer(m_hOwnWnd, kReceivePathTimerId, kReceivePathDelay_ms);
    else
      HandSocketToOwner();
    return;
  }
  // PostRead after a captured datagram.
  m_nReceiveState = RECV_CAPTURE;
  m_hWnd = m_hOwnerWnd;
  if (m_hSocket >= 0) m_loop.UnwatchSocket(m_hSocket);
  m_loop.KillTimer(m_hOwnWnd, kReceivePathTimerId);
  m_batch.Clear();
  m_loop.SendMessage(m_hOwnerWnd, m_uMsg, 0, FD_READ);
}

void CSocketUdp::OnReceivePathTimer() {
  if (m_nReceiveState == RECV_UNDECIDED) return;
  m_loop.KillTimer(m_hOwnWnd, kReceivePathTimerId);
  HandSocketToOwner();
}

void CSocketUdp::HandSocketToOwner() {
  if (m_hSocket < 0) return;
  // Readiness goes to the owner directly; PostRead keeps going to the own window, so a later
  // captured datagram still switches the path.
  m_loop.WatchSocket(m_hSocket, m_hOwnerWnd, m_uMsg);
  m_loop.SendMessage(m_hOwnerWnd, m_uMsg, WPARAM(m_hSocket), FD_READ);
}
