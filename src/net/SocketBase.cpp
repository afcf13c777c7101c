/*
 * Ties each socket's life to the shared capture receiver: construction acquires it before making
 * the socket, and destruction closes the socket before releasing it. Captured datagrams enter the
 * capture queue on capture threads, and PostRead tells the stored target with wParam 0, which
 * readers take as a captured datagram rather than a readable socket.
 */
#include "net/SocketBase.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "log/DebugLog.h"
#include "net/PacketCapture.h"

CSocketBase::CSocketBase(CEventLoop& loop) : m_loop(loop) {
  AcquirePacketCapture();
  CreateSocket();
}

CSocketBase::~CSocketBase() {
  CloseSocket();
  ReleasePacketCapture();
}

bool CSocketBase::CreateSocket() {
  if (m_hSocket >= 0) return true;
  int hSocket = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  // With a standard stream closed the socket could get its number: 0 stands for a captured
  // datagram in read notifications, and output meant for the terminal would go to the network.
  if (hSocket >= 0 && hSocket <= STDERR_FILENO) {
    // The duplicate gets the lowest free number above 2. If duplication fails, -1 is stored and
    // CreateSocket returns false.
    const int hMoved = fcntl(hSocket, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    close(hSocket);
    hSocket = hMoved;
  }
  m_hSocket = hSocket;
  return m_hSocket >= 0;
}

void CSocketBase::CloseSocket() {
  if (m_hSocket < 0) return;
  m_loop.UnwatchSocket(m_hSocket);
  close(m_hSocket);
  m_hSocket = -1;
}

int CSocketBase::SetSendInterface(size_t nIndex) {
  std::vector<uint32_t> list = GetLocalIPs();
  if (nIndex >= list.size()) {
    TraceOut(0, "SetSendInterface: it is an invalid local IP address\n");
    return -1;
  }
  in_addr addr{htonl(list[nIndex])};
  if (setsockopt(m_hSocket, IPPROTO_IP, IP_MULTICAST_IF, &addr, sizeof addr) != 0) {
    TraceOut(0, "CSocketBase::SetSendInterface false %x. \n", list[nIndex]);
    return 0;
  }
  return 1;
}

void CSocketBase::AsyncSelect(HWND hWnd, UINT uMsg) {
  m_hWnd = hWnd;
  m_uMsg = uMsg;
  // Without a socket the target is only stored; Bind applies it through AsyncSelect once it has
  // created one.
  if (m_nMode == MODE_CAPTURE || m_hSocket < 0) return;
  if (hWnd == NULL_HWND)
    m_loop.UnwatchSocket(m_hSocket);
  else
    m_loop.WatchSocket(m_hSocket, hWnd, uMsg);
}

void CSocketBase::PostRead() {
  // Reads the atomic target once, so the check and the post use the same window.
  HWND hWnd = m_hWnd;
  if (hWnd != NULL_HWND) m_loop.PostMessage(hWnd, m_uMsg, 0, FD_READ);
}

void CSocketBase::QueueCapturedPacket(const uint8_t* pData, int nLength, uint32_t dwAddressNet,
                                      uint16_t usPortNet) {
  if (m_captureQueue.Push(pData, nLength, dwAddressNet, usPortNet)) PostRead();
}

int CSocketBase::ReadCapturedPacket(uint8_t* pBuffer, int nSize, uint32_t* pdwAddress, uint16_t* pusPort) {
  return m_captureQueue.Pop(pBuffer, nSize, pdwAddress, pusPort);
}
