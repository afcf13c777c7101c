// The local address list from getifaddrs and the address texts of CSocketBase.
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netdb.h>
#include <netinet/in.h>

#include <cerrno>
#include <cstring>
#include <mutex>

#include "log/DebugLog.h"
#include "net/LocalIp.h"
#include "net/SocketBase.h"

namespace {

// Guarded by g_filterMutex; GetLocalIpFilter hands out copies, so the list can be replaced while
// callers use theirs.
std::mutex g_filterMutex;
std::vector<uint32_t> g_localIpFilter;

// Calls visit for each up IPv4 entry with its address and netmask in host order, and a mask of 0
// when the entry has none. It returns false only when getifaddrs fails, and visit is then never
// called.
template <typename Visit>
bool ForEachUpIpv4(Visit visit) {
  ifaddrs* pList = nullptr;
  if (getifaddrs(&pList) != 0) return false;
  for (ifaddrs* p = pList; p != nullptr; p = p->ifa_next) {
    if (p->ifa_addr == nullptr || p->ifa_addr->sa_family != AF_INET || !(p->ifa_flags & IFF_UP)) continue;
    uint32_t dwMask = 0;
    if (p->ifa_netmask != nullptr)
      dwMask = ntohl(reinterpret_cast<const sockaddr_in*>(p->ifa_netmask)->sin_addr.s_addr);
    visit(*p, ntohl(reinterpret_cast<const sockaddr_in*>(p->ifa_addr)->sin_addr.s_addr), dwMask);
  }
  // Freed after the loop, so visit must keep no pointers into the ifaddrs entries.
  freeifaddrs(pList);
  return true;
}

bool IsStrictDottedQuad(const char* pszText) {
  int nPoints = 0;
  char cPrev = '\0';
  for (const char* p = pszText; *p != '\0'; ++p) {
    if (*p == '.') {
      if (cPrev == '.') return false;
      ++nPoints;
    } else if (*p < '0' || *p > '9') {
      return false;
    }
    cPrev = *p;
  }
  return nPoints == 3 && cPrev != '.';
}

}  // namespace

void SetLocalIpFilter(std::vector<uint32_t> addresses) {
  std::lock_guard<std::mutex> lock(g_filterMutex);
  g_localIpFilter = std::move(addresses);
}

std::vector<uint32_t> GetLocalIpFilter() {
  std::lock_guard<std::mutex> lock(g_filterMutex);
  return g_localIpFilter;
}

std::vector<uint32_t> EnumerateInterfaceIps() {
  std::vector<uint32_t> external;
  std::vector<uint32_t> loopback;
  bool bOk = ForEachUpIpv4([&](const ifaddrs& ifa, uint32_t dwAddress, uint32_t) {
    (ifa.ifa_flags & IFF_LOOPBACK ? loopback : external).push_back(dwAddress);
  });
  if (!bOk) {
    // errno still holds the getifaddrs failure here.
    TraceOut(0, "CSocketBase::GetLocalIPs getifaddrs err %d \n", errno);
    return {};
  }
  // Loopback addresses are returned only when no other address is up.
  return external.empty() ? loopback : external;
}

unsigned InterfaceIndexOf(uint32_t dwAddress) {
  unsigned uOwner = 0;
  unsigned uSubnet = 0;
  ForEachUpIpv4([&](const ifaddrs& ifa, uint32_t dwIfAddress, uint32_t dwMask) {
    // if_nametoindex gives 0 for an unknown name, which leaves the match unset, so a later
    // interface can still take it.
    unsigned uIndex = if_nametoindex(ifa.ifa_name);
    if (dwIfAddress == dwAddress && uOwner == 0) uOwner = uIndex;
    // Entries with mask 0 are skipped; otherwise they would match every address.
    if (dwMask != 0 && (dwIfAddress & dwMask) == (dwAddress & dwMask) && uSubnet == 0) uSubnet = uIndex;
  });
  return uOwner != 0 ? uOwner : uSubnet;
}

std::vector<uint32_t> CSocketBase::GetLocalIPs() {
  std::vector<uint32_t> filter = GetLocalIpFilter();
  // A non-empty filter replaces enumeration entirely and is returned as given.
  return filter.empty() ? EnumerateInterfaceIps() : filter;
}

uint32_t CSocketBase::LocalIpAt(size_t nIndex) {
  std::vector<uint32_t> list = GetLocalIPs();
  // An out-of-range index gives 0. Each call enumerates again, so a count taken from LocalIpCount
  // can go stale before LocalIpAt runs.
  return nIndex < list.size() ? list[nIndex] : 0;
}

size_t CSocketBase::LocalIpCount() { return GetLocalIPs().size(); }

uint32_t CSocketBase::ParseIpAddress(const char* pszText, bool bStrict) {
  // Null or empty text gives 0.
  if (pszText == nullptr || *pszText == '\0') return 0;
  // In strict mode, text that is not a dotted quad gives 0xFFFFFFFF, which is distinct from the 0
  // returned for empty or unresolved text.
  if (bStrict && !IsStrictDottedQuad(pszText)) return 0xFFFFFFFF;
  in_addr_t addr = inet_addr(pszText);
  if (addr != INADDR_NONE) return ntohl(addr);
  addrinfo hints{};
  hints.ai_family = AF_INET;
  hints.ai_socktype = SOCK_DGRAM;
  addrinfo* pResult = nullptr;
  // Name resolution takes the first IPv4 result; failure sets errno to EINVAL and returns 0.
  if (getaddrinfo(pszText, nullptr, &hints, &pResult) != 0 || pResult == nullptr) {
    errno = EINVAL;
    return 0;
  }
  uint32_t dwAddress = ntohl(reinterpret_cast<const sockaddr_in*>(pResult->ai_addr)->sin_addr.s_addr);
  freeaddrinfo(pResult);
  return dwAddress;
}
