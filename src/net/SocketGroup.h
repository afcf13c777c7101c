#pragma once
// One registration with the socket manager: a socket per local interface, all on one port.
#include <cstdint>
#include <memory>
#include <vector>

#include "net/SocketReceiver.h"
#include "net/SocketUdp.h"

struct SocketGroup {
  static constexpr int kCommandBufferSize = 2560;
  static constexpr int kMediaBufferSize = 1024000;

  uint32_t dwGroupIp = 0;  // 0 for a unicast group
  uint16_t usPort = 0;
  bool bIsCmdPort = true;  // false: media group, read through ReceiveMediaPacket
  // In local address list order; the socket of interface i uses message uBaseMsg + i.
  std::vector<std::unique_ptr<CSocketUdp>> pSockets;
  UINT uBaseMsg = 0;
  ISocketReceiver* pReceiver = nullptr;
  // Shared by the group's sockets.
  std::vector<uint8_t> byRecvBuffer;
};
