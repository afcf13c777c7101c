#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <vector>

#include "protocol/ViewerCommand.h"

namespace {

uint32_t BigEndianAt(const ViewerCommandBody& body, size_t nOffset) {
  return uint32_t{body[nOffset]} << 24 | uint32_t{body[nOffset + 1]} << 16 |
         uint32_t{body[nOffset + 2]} << 8 | body[nOffset + 3];
}

// The check value is the CRC of the prefix and the six words in little-endian order, which this
// test lays out by hand and hands to zlib.
uint32_t ExpectedCheck(const std::array<uint32_t, 6>& words) {
  std::vector<uint8_t> bytes = {0x50, 2, 0, 0};
  for (uint32_t w : words)
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(w >> shift));
  return static_cast<uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
}

TEST(ViewerCommandTest, LoadConfigWithZeroParameters) {
  const ViewerCommandBody body = BuildViewerCommand(0x00400000);
  const std::array<uint8_t, 8> head{0x50, 0x02, 0x00, 0x00, 0x00, 0x40, 0x00, 0x00};
  EXPECT_TRUE(std::equal(head.begin(), head.end(), body.begin()));
  for (size_t i = 8; i < 28; ++i) EXPECT_EQ(body[i], 0) << i;
  // binascii.crc32 of 50 02 00 00 00 00 40 00 and 20 zero bytes.
  EXPECT_EQ(BigEndianAt(body, 28), 0xE106F43Cu);
  EXPECT_EQ(BigEndianAt(body, 28), ExpectedCheck({0x00400000, 0, 0, 0, 0, 0}));
}

TEST(ViewerCommandTest, WordsBigEndianOnWireCheckOverLittleEndian) {
  const std::array<std::array<uint32_t, 6>, 3> cases = {{
      {0x80000080, 4, 0x12345678, 0xA1B2C3D4, 0, 0xFFFFFFFF},
      {0x00000020, 0x7F000001, 3, 0, 0, 0},
      {0x00000010, 0x20050000, 0x01020304, 0x05060708, 0x090A0B0C, 0x0D0E0F10},
  }};
  for (const auto& words : cases) {
    SCOPED_TRACE(words[0]);
    const ViewerCommandBody body =
        BuildViewerCommand(words[0], words[1], words[2], words[3], words[4], words[5]);
    for (size_t i = 0; i < words.size(); ++i) EXPECT_EQ(BigEndianAt(body, 4 + 4 * i), words[i]);
    EXPECT_EQ(BigEndianAt(body, 28), ExpectedCheck(words));
  }
  // binascii.crc32 of the first case's 28 bytes.
  EXPECT_EQ(ExpectedCheck(cases[0]), 0xBC0E3969u);
}

}  // namespace
