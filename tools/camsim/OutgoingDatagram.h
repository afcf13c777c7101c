#pragma once
// A datagram a camera sends and where to.
#include <cstdint>
#include <vector>

namespace camsim {

struct OutgoingDatagram {
  std::vector<uint8_t> bytes;
  uint32_t dwAddress = 0;  // host order
  uint16_t usPort = 0;
};

}  // namespace camsim
