/*
 * Builds the 32-byte viewer command body: prefix 0x50, class 2, a zero 16-bit field and the six
 * words. A CRC-32 follows, taken over a 28-byte copy of the same header whose words go through
 * WriteRaw32.
 */
#include "protocol/ViewerCommand.h"

#include "net/Packet.h"
#include "protocol/Crc32.h"

namespace {
constexpr uint8_t VIEWER_PREFIX = 0x50;
constexpr uint8_t VIEWER_CLASS = 2;
constexpr size_t CHECKED_BYTES = 28;
}  // namespace

ViewerCommandBody BuildViewerCommand(uint32_t dwSubCommand, uint32_t dwP1, uint32_t dwP2, uint32_t dwP3,
                                     uint32_t dwP4, uint32_t dwP5) {
  const uint32_t words[] = {dwSubCommand, dwP1, dwP2, dwP3, dwP4, dwP5};

  // The check value covers the same numbers in little-endian order.
  uint8_t checked[CHECKED_BYTES];
  // 4 header bytes plus 6 words of 4 bytes fill the 28 checked bytes exactly.
  CPacket check(checked, sizeof checked);
  check.WriteU8(VIEWER_PREFIX);
  check.WriteU8(VIEWER_CLASS);
  check.WriteU16(0);
  for (uint32_t w : words) check.WriteRaw32(w);

  ViewerCommandBody body{};
  CPacket out(body.data(), body.size());
  out.WriteU8(VIEWER_PREFIX);
  out.WriteU8(VIEWER_CLASS);
  out.WriteU16(0);
  for (uint32_t w : words) out.WriteU32(w);
  // The 4-byte check value brings the body to 28 + 4 = 32 bytes, VIEWER_COMMAND_BYTES.
  out.WriteU32(Crc32(checked, sizeof checked));
  return body;
}
