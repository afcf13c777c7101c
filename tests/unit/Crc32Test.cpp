#include <gtest/gtest.h>

#include <string>

#include "protocol/Crc32.h"

namespace {

// Check values of CRC-32/ISO-HDLC as published in the CRC catalogue and given by Python's
// binascii.crc32.
TEST(Crc32Test, PublishedCheckValues) {
  struct Case {
    std::string szData;
    uint32_t dwCrc;
  };
  const Case cases[] = {
      {"123456789", 0xCBF43926},
      {"", 0x00000000},
      {"The quick brown fox jumps over the lazy dog", 0x414FA339},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szData);
    EXPECT_EQ(Crc32(c.szData.data(), c.szData.size()), c.dwCrc);
  }
}

}  // namespace
