#pragma once
// A bound UDP socket: unicast on a local address or one multicast group on one interface, with
// sending and the choice between its own receive path and the capture receiver.
#include <cstdint>

#include "net/DatagramBatch.h"
#include "net/MediaReassembly.h"
#include "net/SocketBase.h"

class CSocketUdp : public CSocketBase, private IMessageTarget {
 public:
  enum { RECV_UNDECIDED = 0, RECV_SOCKET = 1, RECV_CAPTURE = 2 };
  static constexpr uintptr_t kReceivePathTimerId = 0;
  static constexpr uintptr_t kMediaPurgeTimerId = 1;
  static constexpr uint32_t kReceivePathDelay_ms = 5000;
  // Asked for every socket; a burst of camera datagrams must not overflow the kernel queue.
  static constexpr int kReceiveBufferBytes = 4 * 1024 * 1024;

  explicit CSocketUdp(CEventLoop& loop);
  ~CSocketUdp() override;

  // Binds (local address, port); 0 as address binds every interface. Returns 1, or 0 when no socket
  // could be created. A bind failure throws CExceptionBase with the user's text.
  int Open(uint32_t dwLocalIp, uint16_t usPort);
  // Receives the group's datagrams that arrive on the interface of the local address, and only those:
  // binds (group, port) shared, joins on that interface and drops datagrams of other interfaces.
  // 0 when joining fails (the socket stays bound). Bind failures throw as in Open.
  int OpenMulticast(uint32_t dwGroupIp, uint16_t usPort, uint32_t dwLocalIp);
  void Close();

  void SetMode(int nMode);
  // In automatic mode the socket's own window takes the notifications and hands them on to hWnd.
  void SetNotify(HWND hWnd, UINT uMsg);

  // One datagram from the socket or the capture queue, by receive state; <= 0 when none.
  int ReceiveFrom(uint8_t* pBuffer, int nSize, uint32_t* pdwAddress, uint16_t* pusPort);
  // Read operation of media sockets: drains the socket into the reassembly tables and returns one
  // complete frame (its length; 0 when none is ready) with its sender.
  int ReceiveMediaPacket(uint8_t* pBuffer, int nSize, uint32_t* pdwAddress, uint16_t* pusPort);
  // Makes this a media socket, with the filter and drop counters shared by the manager's media
  // sockets; its reassembly tables are purged on a timer from then on.
  void SetMediaHooks(MediaSocketHooks* pHooks);
  const CMediaReassembly& Reassembly() const { return m_reassembly; }
  // Tick of the last datagram of the frame ReceiveMediaPacket returned last.
  uint32_t LastMediaFrameTick() const { return m_reassembly.LastFrameTick(); }
  // Bytes sent or -1.
  int SendTo(const uint8_t* pData, int nLength, uint32_t dwAddress, uint16_t usPort);
  static int SendToSocket(int hSocket, const uint8_t* pData, int nLength, uint32_t dwAddress,
                          uint16_t usPort);

  uint32_t GetLocalIp() const { return m_dwLocalIp; }
  uint16_t GetPort() const { return m_usPort; }
  uint32_t GetGroupIp() const { return m_dwGroupIp; }
  bool IsJoined() const { return m_bJoined; }
  int GetReceiveState() const { return m_nReceiveState; }
  // Whether a capture receiver hands this socket its datagrams (QueueCapturedPacket), so that in
  // automatic mode its first own datagram waits kReceivePathDelay_ms for the captured copy. Open
  // sets it when the live receiver takes the port; a caller feeding captured datagrams itself sets it.
  void SetCaptureFeeds(bool bFeeds) { m_bCaptureFeeds = bFeeds; }
  // Kernel receive buffer as getsockopt reports it.
  int GetReceiveBufferSize() const;

 private:
  int Bind(uint32_t dwBindIp, uint32_t dwLocalIp, uint16_t usPort, bool bGroup);
  void SetReceiveBuffer();
  LRESULT OnMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnOwnReadNotification(WPARAM wParam);
  void OnReceivePathTimer();
  void HandSocketToOwner();

  uint32_t m_dwLocalIp = 0;
  uint16_t m_usPort = 0;
  uint32_t m_dwGroupIp = 0;
  int m_nReceiveState = RECV_SOCKET;
  HWND m_hOwnWnd = NULL_HWND;
  HWND m_hOwnerWnd = NULL_HWND;
  bool m_bJoined = false;
  bool m_bCaptureFeeds = false;
  CDatagramBatch m_batch;
  CMediaReassembly m_reassembly;
};
