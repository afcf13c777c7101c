/*
 * Checks how command datagrams are framed. BuildCommand writes a 16-byte header and the body into
 * the caller's buffer, returns the total length, and throws CParserException when the body exceeds
 * the fixed limit or the caller's buffer. ParseHeader accepts a received datagram only when its
 * first byte and its destination address pass, and otherwise records a reason in enRejection. On
 * acceptance it exposes the code, a body pointer into the datagram and the source id. Passing that
 * id back into BuildCommand reproduces the same four bytes.
 */
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "net/ParserException.h"
#include "protocol/CommandHeader.h"

namespace {

// Host-order value; the header carries it big-endian as C0 A8 01 0A at offset 8.
constexpr uint32_t LOCAL_IP = 0xC0A8010A;  // 192.168.1.10

TEST(CommandHeaderTest, BuildWritesHeaderByteForByte) {
  std::array<uint8_t, COMMAND_BUFFER_SIZE> buffer{};
  const uint8_t body[] = {0xAA, 0xBB, 0xCC};
  // Expected layout: 0x90, the code, a total length of 0x13 (16 + 3) in bytes 4 and 5, the local
  // IP in bytes 8 to 11, then the id 0x04030201 in bytes 12 to 15 high byte first, then the body.
  const size_t n = BuildCommand(buffer.data(), buffer.size(), 0x41, LOCAL_IP, 0x04030201, body, sizeof body);
  const std::vector<uint8_t> expected = {0x90, 0x41, 0,    0,    0x00, 0x13, 0,    0,    0xC0, 0xA8,
                                         0x01, 0x0A, 0x01, 0x02, 0x03, 0x04, 0xAA, 0xBB, 0xCC};
  ASSERT_EQ(n, expected.size());
  EXPECT_EQ(std::vector<uint8_t>(buffer.begin(), buffer.begin() + static_cast<ptrdiff_t>(n)), expected);
}

TEST(CommandHeaderTest, BuildRefusesBodiesThatDoNotFit) {
  std::vector<uint8_t> buffer(COMMAND_BUFFER_SIZE + 100);
  const std::vector<uint8_t> body(MAX_COMMAND_BODY + 1, 0x11);
  // Although the buffer is 100 bytes larger, MAX_COMMAND_BODY fills exactly COMMAND_BUFFER_SIZE,
  // and one more byte throws. The limit is therefore fixed and does not depend only on the
  // caller's buffer size.
  EXPECT_EQ(BuildCommand(buffer.data(), buffer.size(), 0x08, LOCAL_IP, 0, body.data(), MAX_COMMAND_BODY),
            COMMAND_BUFFER_SIZE);
  EXPECT_THROW(BuildCommand(buffer.data(), buffer.size(), 0x08, LOCAL_IP, 0, body.data(), body.size()),
               CParserException);
  // A smaller caller buffer bounds the datagram too.
  EXPECT_THROW(BuildCommand(buffer.data(), 20, 0x08, LOCAL_IP, 0, body.data(), 5), CParserException);
  // A header with no body fits a 16-byte buffer exactly, and a null body of length 0 is accepted.
  EXPECT_EQ(BuildCommand(buffer.data(), 16, 0x01, LOCAL_IP, 0, nullptr, 0), 16u);
}

TEST(CommandHeaderTest, ParseAcceptsOrRejects) {
  struct Case {
    const char* szName;
    uint8_t byFirst;
    std::array<uint8_t, 4> destination;
    size_t nLength;  // of the 20-byte datagram
    bool bAccepted;
    HeaderRejection enRejection;
  };
  // Only the local address, all ones and zero count as addressed to this client; the byte-swapped
  // local IP is foreign. A first byte of 0x5B is reported as Ignored, not BadMagic. The 3-byte
  // case gets BadMagic rather than an exception, so the first byte is judged before the length.
  const Case cases[] = {
      {"local address", 0x90, {0xC0, 0xA8, 0x01, 0x0A}, 20, true, HeaderRejection::None},
      {"broadcast", 0x90, {0xFF, 0xFF, 0xFF, 0xFF}, 20, true, HeaderRejection::None},
      {"zero", 0x90, {0, 0, 0, 0}, 20, true, HeaderRejection::None},
      {"header only", 0x90, {0, 0, 0, 0}, 16, true, HeaderRejection::None},
      {"another client", 0x90, {0xC0, 0xA8, 0x01, 0x63}, 20, false, HeaderRejection::ForeignDestination},
      {"local address byte-swapped",
       0x90,
       {0x0A, 0x01, 0xA8, 0xC0},
       20,
       false,
       HeaderRejection::ForeignDestination},
      {"bracket", 0x5B, {0, 0, 0, 0}, 20, false, HeaderRejection::Ignored},
      {"offline header", 0x80, {0, 0, 0, 0}, 20, false, HeaderRejection::BadMagic},
      {"record-query header", 0xB0, {0, 0, 0, 0}, 20, false, HeaderRejection::BadMagic},
      {"bad magic, short", 0x00, {0, 0, 0, 0}, 3, false, HeaderRejection::BadMagic},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    // Bytes 8 to 11 carry the source id AA BB CC DD, bytes 12 to 15 the destination, and four body
    // bytes follow.
    std::vector<uint8_t> datagram = {c.byFirst, 0x81, 0, 0, 0, 20, 0, 0, 0xAA, 0xBB, 0xCC, 0xDD};
    datagram.insert(datagram.end(), c.destination.begin(), c.destination.end());
    datagram.insert(datagram.end(), {1, 2, 3, 4});
    CommandHeader header;
    EXPECT_EQ(ParseHeader(datagram.data(), c.nLength, LOCAL_IP, header), c.bAccepted);
    EXPECT_EQ(header.enRejection, c.enRejection);
    if (!c.bAccepted) continue;
    EXPECT_EQ(header.byCode, 0x81);
    // pBody points into the caller's datagram, which must therefore outlive any use of the header.
    EXPECT_EQ(header.pBody, datagram.data() + 16);
    EXPECT_EQ(header.nBodyLength, c.nLength - 16);

    // The source id goes back out as the same four bytes.
    std::array<uint8_t, 16> request{};
    BuildCommand(request.data(), request.size(), 0x09, LOCAL_IP, header.dwSourceId, nullptr, 0);
    EXPECT_EQ(request[12], 0xAA);
    EXPECT_EQ(request[15], 0xDD);
  }
}

TEST(CommandHeaderTest, ShortDatagramThrows) {
  const std::vector<uint8_t> datagram = {0x90, 0x81, 0, 0, 0, 16, 0, 0, 1, 2, 3, 4, 0, 0, 0, 0};
  CommandHeader header;
  // Lengths below the 16-byte header throw even when the first byte is valid.
  for (size_t n : {size_t{0}, size_t{1}, size_t{15}}) {
    SCOPED_TRACE(n);
    EXPECT_THROW(ParseHeader(datagram.data(), n, LOCAL_IP, header), CParserException);
  }
}

}  // namespace
