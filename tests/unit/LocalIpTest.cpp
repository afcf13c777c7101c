/*
 * Tests the local address helpers of CSocketBase: parsing dotted text strictly or leniently, the
 * address list given by an interface option or read from the interfaces that are up, and finding
 * the interface holding an address.
 */
#include <gtest/gtest.h>
#include <net/if.h>

#include <cerrno>
#include <vector>

#include "NetTestSupport.h"
#include "net/SocketBase.h"

TEST(LocalIp, ParseIpAddress) {
  struct Case {
    const char* pszText;
    bool bStrict;
    uint32_t dwExpected;
  };
  // Strict parsing wants exactly four numbers with single points and nothing else, giving
  // 0xFFFFFFFF on failure; both modes give 0 for empty text, and the lenient one also takes a
  // short form or a host name.
  const Case cases[] = {
      {"", false, 0},
      {"", true, 0},
      {"236.5.7.23", false, Ip(236, 5, 7, 23)},
      {"236.5.7.23", true, Ip(236, 5, 7, 23)},
      {"192.168.1.20", true, Ip(192, 168, 1, 20)},
      {"10.0.0", true, 0xFFFFFFFF},        // two points only
      {"10.0.0", false, Ip(10, 0, 0, 0)},  // the classic short form
      {"1..2.3", true, 0xFFFFFFFF},
      {"1.2.3.", true, 0xFFFFFFFF},  // trailing point
      {"1.2.3.4.", true, 0xFFFFFFFF},
      {"1.2.3.a", true, 0xFFFFFFFF},
      {" 1.2.3.4", true, 0xFFFFFFFF},
      {"localhost", false, Ip(127, 0, 0, 1)},  // from /etc/hosts, no DNS
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pszText) + (c.bStrict ? " strict" : ""));
    EXPECT_EQ(CSocketBase::ParseIpAddress(c.pszText, c.bStrict), c.dwExpected);
  }
}

// The option list comes back exactly, in its order; LocalIpAt past the end gives 0.
TEST(LocalIp, InterfaceOptionGivesExactlyItsAddresses) {
  const std::vector<uint32_t> option = {Ip(127, 0, 0, 3), Ip(127, 0, 0, 1)};
  CNetSettingsScope settings(option, false);
  EXPECT_EQ(CSocketBase::GetLocalIPs(), option);
  EXPECT_EQ(CSocketBase::LocalIpCount(), 2u);
  EXPECT_EQ(CSocketBase::LocalIpAt(0), Ip(127, 0, 0, 3));
  EXPECT_EQ(CSocketBase::LocalIpAt(1), Ip(127, 0, 0, 1));
  EXPECT_EQ(CSocketBase::LocalIpAt(2), 0u);
}

TEST(LocalIp, UpInterfacesWithoutOption) {
  REQUIRE_NETNS();
  // An empty filter makes GetLocalIPs read the interfaces.
  SetLocalIpFilter({});
  std::vector<uint32_t> list = CSocketBase::GetLocalIPs();
  if (IsLocalAddress(Ip(192, 168, 10, 2))) {
    // Two-LAN topology: loopback is left out when other interfaces are up.
    EXPECT_EQ(list, (std::vector<uint32_t>{Ip(192, 168, 10, 2), Ip(192, 168, 20, 2)}));
  } else {
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0], Ip(127, 0, 0, 1));
    for (uint32_t dwIp : list) EXPECT_EQ(dwIp >> 24, 127u);
  }
}

TEST(LocalIp, InterfaceOfAnAddress) {
  REQUIRE_NETNS();
  const unsigned uLo = if_nametoindex("lo");
  ASSERT_NE(uLo, 0u);
  EXPECT_EQ(InterfaceIndexOf(Ip(127, 0, 0, 1)), uLo);
  // An address inside lo's subnet also maps to lo; an address on no interface gives 0.
  EXPECT_EQ(InterfaceIndexOf(Ip(127, 0, 0, 5)), uLo) << "inside lo's subnet";
  EXPECT_EQ(InterfaceIndexOf(Ip(10, 99, 0, 1)), 0u);
}
