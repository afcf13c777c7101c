/*
 * Formats a host-order address; for example, 0xC0A80001 becomes 192.168.0.1.
 */
#include "net/IpText.h"

std::string DottedIp(uint32_t ulIp) {
  return std::to_string(ulIp >> 24) + '.' + std::to_string(ulIp >> 16 & 0xFF) + '.' +
         std::to_string(ulIp >> 8 & 0xFF) + '.' + std::to_string(ulIp & 0xFF);
}
