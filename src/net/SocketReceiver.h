#pragma once
// What an engine implements to receive the datagrams of the groups it registered.
#include <cstdint>

#include "platform/Types.h"

struct SocketGroup;

class ISocketReceiver {
 public:
  // One datagram (command group) or one frame (media group). uMsg names the socket and so the
  // local interface it arrived on. Address and port in host order.
  virtual void OnReceive(const uint8_t* pData, int nLength, uint32_t dwAddress, uint16_t usPort,
                         SocketGroup* pGroup, UINT uMsg) = 0;
  // Flag 0: every sweep socket has finished its sweep; called once per registered socket.
  virtual void OnScanFinished(int nFlag, SocketGroup* pGroup) = 0;

 protected:
  ~ISocketReceiver() = default;
};
