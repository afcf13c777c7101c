#pragma once
// Owner of all sockets. A client registers a group (one socket per local interface, all on one
// port) with a receiver; the manager's window takes the readiness messages of every socket, reads
// the datagrams and hands each to the group's receiver.
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "net/SocketGroup.h"
#include "platform/EventLoop.h"

class CSocketManager final : private IMessageTarget {
 public:
  static constexpr UINT kSocketMsgBase = 0x8000;
  static constexpr UINT kSweepFinishedMsg = 0x401;
  // Bounds one drain; a socket left readable is notified again.
  static constexpr int kMaxReadsPerNotification = 4096;

  explicit CSocketManager(CEventLoop& loop);
  ~CSocketManager();
  CSocketManager(const CSocketManager&) = delete;
  CSocketManager& operator=(const CSocketManager&) = delete;

  // One socket per local address joined to the group (group address set) or bound to the address
  // (group address 0). Nothing when there is no local address; a bind failure throws CExceptionBase.
  SocketGroup* RegisterSocket(uint32_t dwGroupIp, uint16_t usPort, bool bIsCmdPort,
                              ISocketReceiver* pReceiver);
  // One sweep socket per local address on the port; each sends the packet to the port of every host
  // of its /24 network, starting at once.
  SocketGroup* RegisterSweepSocket(uint16_t usPort, const uint8_t* pPacket, int nLength,
                                   ISocketReceiver* pReceiver);
  // Through the socket of the message number when registered (its result), else through every
  // socket of the group (the length, low 16 bits), else 0.
  int SendTo(const uint8_t* pData, int nLength, uint32_t dwAddress, uint16_t usPort, SocketGroup* pGroup,
             UINT uMsg);
  // Restarts the count of finished sweeps and wakes every sweep socket of the group.
  void StartSweep(SocketGroup* pGroup);
  // Bound local address of the socket of the message number, or 0.
  uint32_t GetListenIp(UINT uMsg) const;

  // Every media socket of the manager consults the filter and reports its drops to the sink.
  void SetMediaFilter(IMediaFilter* pFilter) { m_mediaHooks.pFilter = pFilter; }
  void SetMediaDropSink(IMediaDropSink* pDrops) { m_mediaHooks.pDrops = pDrops; }

  // Pause between hosts for sweep sockets registered from now on.
  void SetSweepStep(uint32_t uStep_ms) { m_uSweepStep_ms = uStep_ms; }
  HWND GetWindow() const { return m_hWnd; }

 private:
  LRESULT OnMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void OnSocketMessage(UINT uMsg, LPARAM lParam);
  void OnSweepFinished();
  std::unique_ptr<SocketGroup> NewGroup(uint32_t dwGroupIp, uint16_t usPort, bool bIsCmdPort,
                                        ISocketReceiver* pReceiver) const;
  SocketGroup* Enter(std::unique_ptr<SocketGroup> pGroup);
  CSocketUdp* FindSocket(UINT uMsg) const;

  CEventLoop& m_loop;
  HWND m_hWnd;
  int m_nSweepSockets = 0;
  int m_nSweepsFinished = 0;
  // One entry per socket, by message number.
  std::map<UINT, SocketGroup*> m_mapSockets;
  int m_nMode = CSocketBase::MODE_AUTO;
  uint32_t m_uSweepStep_ms;
  std::vector<std::unique_ptr<SocketGroup>> m_groups;
  MediaSocketHooks m_mediaHooks;
};
