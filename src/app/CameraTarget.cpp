/*
 * Parses a camera name from the command line once, then tests camera entries against it. Text that
 * inet_pton reads as IPv4 becomes a host-order address, and only the entry's address is compared.
 * Any other text is compared with the serial number, and text of exactly eight hex digits may also
 * match the id. CameraIdHex prints an id in the same byte order the constructor reads.
 */
#include "app/CameraTarget.h"

#include <arpa/inet.h>

#include <cstdio>
#include <cstring>

CCameraTarget::CCameraTarget(std::string szText) : m_szText(std::move(szText)) {
  in_addr a{};
  if (inet_pton(AF_INET, m_szText.c_str(), &a) == 1) {
    m_bIsAddress = true;
    m_dwAddress = ntohl(a.s_addr);
    return;
  }
  uint8_t bytes[4];
  if (m_szText.size() == 8 &&
      std::sscanf(m_szText.c_str(), "%2hhx%2hhx%2hhx%2hhx", &bytes[0], &bytes[1], &bytes[2], &bytes[3]) ==
          4 &&
      m_szText.find_first_not_of("0123456789abcdefABCDEF") == std::string::npos) {
    m_bIsId = true;
    // The bytes keep their text order in memory: "0a0b0c0d" stores 0A 0B 0C 0D, and CameraIdHex
    // gives back "0A0B0C0D".
    std::memcpy(&m_dwDVIPID, bytes, 4);
  }
}

// An id-looking text may also be a serial number: either matches.
bool CCameraTarget::Matches(const CameraItem& item) const {
  if (m_bIsAddress) return item.dwIP == m_dwAddress;
  if (m_bIsId && item.dwDVIPID == m_dwDVIPID) return true;
  const size_t n = strnlen(item.szSerial, sizeof item.szSerial);
  return m_szText == std::string_view(item.szSerial, n);
}

std::string CameraIdHex(uint32_t dwDVIPID) {
  uint8_t bytes[4];
  std::memcpy(bytes, &dwDVIPID, 4);
  char text[9];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X", bytes[0], bytes[1], bytes[2], bytes[3]);
  return text;
}
