// The dotted text of an address matches the C library's own formatting.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include "net/IpText.h"

TEST(IpTextTest, DottedIpMatchesInetNtop) {
  for (uint32_t ulIp : {0u, 0x7F000001u, 0x0A000001u, 0xC0A80AFEu, 0xEC050717u, 0xFFFFFFFFu, 0x01020304u}) {
    in_addr addr{htonl(ulIp)};
    char szReference[INET_ADDRSTRLEN] = {};
    ASSERT_NE(inet_ntop(AF_INET, &addr, szReference, sizeof szReference), nullptr);
    EXPECT_EQ(DottedIp(ulIp), szReference) << std::hex << ulIp;
  }
}
