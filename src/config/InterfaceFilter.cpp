/*
 * Splits a [LOCAL] INTERFACES value into IPv4 addresses and keeps each one that parses as a
 * host-order number.
 */
#include "config/InterfaceFilter.h"

#include <arpa/inet.h>

#include <string>

#include "log/DebugLog.h"

std::vector<uint32_t> ParseInterfaceList(std::string_view szList) {
  std::vector<uint32_t> addresses;
  constexpr std::string_view kSeparators = ", \t";
  size_t nPos = szList.find_first_not_of(kSeparators);
  while (nPos != std::string_view::npos) {
    const size_t nEnd = szList.find_first_of(kSeparators, nPos);
    const std::string szEntry(szList.substr(nPos, nEnd == std::string_view::npos ? nEnd : nEnd - nPos));
    in_addr address{};
    if (inet_pton(AF_INET, szEntry.c_str(), &address) == 1) {
      addresses.push_back(ntohl(address.s_addr));
    } else {
      VLOG(1, "ParseInterfaceList: [LOCAL] INTERFACES entry is not an IPv4 address: %s", szEntry.c_str());
    }
    nPos = szList.find_first_not_of(kSeparators, nEnd);
  }
  return addresses;
}
