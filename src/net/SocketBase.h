#pragma once
// A UDP socket whose readiness arrives as messages of the event loop, the local address list,
// the multicast sending interface, and the queue of datagrams the capture receiver hands in.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "net/CaptureQueue.h"
#include "platform/EventLoop.h"

class CSocketBase {
 public:
  // Receive modes: own socket only, capture queue only, or chosen by traffic (see CSocketUdp).
  enum { MODE_SOCKET = 1, MODE_CAPTURE = 2, MODE_AUTO = 3 };

  explicit CSocketBase(CEventLoop& loop);
  virtual ~CSocketBase();
  CSocketBase(const CSocketBase&) = delete;
  CSocketBase& operator=(const CSocketBase&) = delete;

  // The local address list in host order (see SetLocalIpFilter); an index past the end gives 0.
  static std::vector<uint32_t> GetLocalIPs();
  static uint32_t LocalIpAt(size_t nIndex);
  static size_t LocalIpCount();
  // "" gives 0. Strict: only digits and three single points, not ending in a point, else 0xFFFFFFFF.
  // Then a dotted address, else a host name; 0 with errno EINVAL when neither resolves. Host order.
  static uint32_t ParseIpAddress(const char* pszText, bool bStrict);

  // Multicast sending interface = local address nIndex: 1 done, 0 refused, -1 no such address.
  int SetSendInterface(size_t nIndex);
  // Stores the notification target; unless in capture mode, readiness of the socket goes to it.
  void AsyncSelect(HWND hWnd, UINT uMsg);
  // Tells the notification target that a captured datagram was queued: (message, 0, FD_READ).
  void PostRead();

  // Called on a capture thread; address and port in network order.
  void QueueCapturedPacket(const uint8_t* pData, int nLength, uint32_t dwAddressNet, uint16_t usPortNet);
  // Address and port come back in host order; 0 when nothing is queued.
  int ReadCapturedPacket(uint8_t* pBuffer, int nSize, uint32_t* pdwAddress, uint16_t* pusPort);

  int GetSocket() const { return m_hSocket; }
  int GetMode() const { return m_nMode; }

 protected:
  // Creates a non-blocking UDP socket if there is none; false when that fails.
  bool CreateSocket();
  // Stops notifications and closes the handle.
  void CloseSocket();

  CEventLoop& m_loop;
  CCaptureQueue m_captureQueue;
  int m_hSocket = -1;
  // Read by capture threads in PostRead.
  std::atomic<UINT> m_uMsg{0};
  std::atomic<HWND> m_hWnd{NULL_HWND};
  bool m_bOpened = false;
  int m_nMode = MODE_SOCKET;
};
