#pragma once
// A camera named on a command line: a dotted IPv4 address, a camera id (8 hex digits, the id's
// wire bytes) or a serial number.
#include <cstdint>
#include <string>

#include "protocol/CameraItem.h"

class CCameraTarget {
 public:
  explicit CCameraTarget(std::string szText);

  bool Matches(const CameraItem& item) const;
  const std::string& Text() const { return m_szText; }

 private:
  std::string m_szText;
  bool m_bIsAddress = false;
  uint32_t m_dwAddress = 0;
  bool m_bIsId = false;
  uint32_t m_dwDVIPID = 0;
};

// The camera id as its four wire bytes in hex.
std::string CameraIdHex(uint32_t dwDVIPID);
// Dotted-decimal text of a host-order address.
std::string DottedIp(uint32_t ulIp);
