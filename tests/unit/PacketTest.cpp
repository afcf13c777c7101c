/*
 * Exercises CPacket, a cursor over a fixed buffer: values written in sequence are read back in the
 * same order. Any read, write or skip that does not fit throws CParserException, without moving
 * the position or touching the buffer. A view built from const bytes can only be read.
 */
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <vector>

#include "net/Packet.h"

namespace {

TEST(PacketTest, NumbersAreBigEndianAndRawKeepsWireBytes) {
  std::array<uint8_t, 13> buffer{};
  CPacket out(buffer.data(), buffer.size());
  out.WriteU8(0x9A);
  out.WriteU16(0x1234);
  out.WriteU32(0xA1B2C3D4);
  out.WriteRaw32(0x04030201);
  out.WriteBytes("xy", 2);
  EXPECT_EQ(out.Position(), 13u);
  EXPECT_EQ(out.Remaining(), 0u);
  // U16 and U32 come out most significant byte first; the Raw32 value sits as bytes 1, 2, 3, 4 and
  // reads back unchanged.
  const std::array<uint8_t, 13> expected{0x9A, 0x12, 0x34, 0xA1, 0xB2, 0xC3, 0xD4, 1, 2, 3, 4, 'x', 'y'};
  EXPECT_EQ(buffer, expected);

  CPacket in(static_cast<const uint8_t*>(buffer.data()), buffer.size());
  EXPECT_EQ(in.ReadU8(), 0x9A);
  EXPECT_EQ(in.ReadU16(), 0x1234);
  EXPECT_EQ(in.ReadU32(), 0xA1B2C3D4u);
  EXPECT_EQ(in.ReadRaw32(), 0x04030201u);
  char text[2];
  in.ReadBytes(text, 2);
  EXPECT_EQ(text[1], 'y');
}

// Every operation one byte short of room: it throws and changes neither bytes nor position.
TEST(PacketTest, OverrunThrowsAndChangesNothing) {
  struct Case {
    const char* szName;
    size_t nNeeded;
    std::function<void(CPacket&)> op;
  };
  uint8_t sink[8];
  const uint8_t source[8] = {1, 2, 3, 4, 5, 6, 7, 8};
  const std::vector<Case> cases = {
      {"WriteU8", 1, [](CPacket& p) { p.WriteU8(0xEE); }},
      {"WriteU16", 2, [](CPacket& p) { p.WriteU16(0xEEEE); }},
      {"WriteU32", 4, [](CPacket& p) { p.WriteU32(0xEEEEEEEE); }},
      {"WriteRaw32", 4, [](CPacket& p) { p.WriteRaw32(0xEEEEEEEE); }},
      {"WriteBytes", 8, [&](CPacket& p) { p.WriteBytes(source, 8); }},
      {"ReadU8", 1, [](CPacket& p) { p.ReadU8(); }},
      {"ReadU16", 2, [](CPacket& p) { p.ReadU16(); }},
      {"ReadU32", 4, [](CPacket& p) { p.ReadU32(); }},
      {"ReadRaw32", 4, [](CPacket& p) { p.ReadRaw32(); }},
      {"ReadBytes", 8, [&](CPacket& p) { p.ReadBytes(sink, 8); }},
      {"Skip", 8, [](CPacket& p) { p.Skip(8); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    std::array<uint8_t, 12> buffer;
    buffer.fill(0x55);
    const size_t nStart = 3;
    // The limit is one byte short: for WriteU32 it is 3 + 4 - 1 = 6, leaving 3 bytes after the
    // skip where 4 are needed.
    CPacket packet(buffer.data(), nStart + c.nNeeded - 1);
    packet.Skip(nStart);
    EXPECT_THROW(c.op(packet), CParserException);
    EXPECT_EQ(packet.Position(), nStart);
    // The whole 12-byte buffer is checked, including bytes past the limit, so a partial write
    // before the throw would show.
    for (uint8_t b : buffer) EXPECT_EQ(b, 0x55);

    CPacket exact(buffer.data(), nStart + c.nNeeded);
    exact.Skip(nStart);
    EXPECT_NO_THROW(c.op(exact));
    EXPECT_EQ(exact.Remaining(), 0u);
  }
}

TEST(PacketTest, ReadOnlyViewRefusesWrites) {
  const uint8_t data[4] = {};
  CPacket view(data, sizeof data);
  EXPECT_THROW(view.WriteU8(1), CParserException);
  // Even a zero-length write throws on a const view.
  EXPECT_THROW(view.WriteBytes(data, 0), CParserException);
  EXPECT_EQ(view.ReadU32(), 0u);
}

TEST(PacketTest, HugeLengthDoesNotWrapAround) {
  uint8_t buffer[4] = {};
  CPacket packet(buffer, sizeof buffer);
  packet.Skip(2);
  // From position 2, 2 + SIZE_MAX wraps to 1 in size_t, which is below the 4-byte size; the call
  // must still throw and leave the position at 2.
  EXPECT_THROW(packet.Skip(SIZE_MAX), CParserException);
  EXPECT_THROW(packet.ReadBytes(buffer, SIZE_MAX - 1), CParserException);
  EXPECT_EQ(packet.Position(), 2u);
}

}  // namespace
