#pragma once
// Groups and ports of the two online channels, seen from the camera.
#include <cstdint>

#include "Scenario.h"

namespace camsim {

struct ChannelEndpoints {
  uint32_t dwRequestGroup;  // where clients multicast their requests
  uint32_t dwAnswerGroup;   // where cameras multicast their answers
  uint16_t usGroupPort;
  uint16_t usUnicastPort;  // the camera's own port for requests by unicast
  const char* pszName;
};

constexpr ChannelEndpoints kPlainChannel{0xEC050716, 0xEC050717, 8101, 8102, "plain"};  // 236.5.7.22 / .23
constexpr ChannelEndpoints kEncryptedChannel{0xEC05077A, 0xEC05077B, 8112, 8113,
                                             "encrypted"};  // 236.5.7.122 / .123

constexpr const ChannelEndpoints& EndpointsOf(EChannel enChannel) {
  return enChannel == EChannel::Encrypted ? kEncryptedChannel : kPlainChannel;
}

}  // namespace camsim
