#pragma once
// What an answer handler knows about the datagram it handles.
#include <cstddef>
#include <cstdint>

#include "platform/Types.h"

struct DatagramContext {
  const uint8_t* pBody = nullptr;  // the command body, after the header
  size_t nBodyLength = 0;
  uint32_t dwSourceAddress = 0;  // host order
  uint16_t usSourcePort = 0;
  bool bMulticast = false;   // came on a multicast group
  uint32_t dwDVIPID = 0;     // camera id: the header's source id
  UINT uSocketMessage = 0;   // message number of the receiving socket
  bool bEnciphered = false;  // came on the encrypted channel
  uint8_t byCode = 0;        // the header's command code
};
