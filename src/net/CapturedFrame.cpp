/*
 * Reads one frame at fixed offsets: a 14-byte Ethernet header, then an IPv4 header whose length
 * comes from its IHL field, then the 8-byte UDP header. It returns pointers into the frame rather
 * than a copy, so the frame must outlive the result. Each check rejects with nullopt before the
 * bytes it guards are read, which keeps the payload within the nCaptured bytes.
 */
#include "net/CapturedFrame.h"

#include <cstring>

#include "log/DebugLog.h"

namespace {

constexpr size_t kEthernetHeader = 14;
constexpr size_t kUdpHeader = 8;
constexpr uint16_t kMaxUdpLength = 1500;
constexpr uint16_t kMoreFragments = 0x2000;
constexpr uint16_t kFragmentOffsetMask = 0x1FFF;

uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] << 8 | p[1]); }

}  // namespace

std::optional<CapturedDatagram> ReadCapturedFrame(const uint8_t* pFrame, size_t nCaptured) {
  // 20 bytes is the minimal IPv4 header, and it must be present before the IHL byte is read.
  if (nCaptured < kEthernetHeader + 20) {
    DisabledTrace("Captured frame too short: %zu bytes", nCaptured);
    return std::nullopt;
  }
  // IHL counts 32-bit words: 5 gives 20 bytes, and 15 gives the maximum of 60.
  size_t nIhl = size_t(pFrame[kEthernetHeader] & 0x0F) * 4;
  if (nIhl < 20 || nCaptured < kEthernetHeader + nIhl + kUdpHeader) {
    DisabledTrace("Captured frame without a UDP header: ihl %zu, %zu bytes", nIhl, nCaptured);
    return std::nullopt;
  }
  // A fragment carries no whole UDP datagram, and after the first one no UDP header at all.
  const uint16_t usFragment = ReadU16(pFrame + kEthernetHeader + 6);
  // Any fragment bit or offset rejects the frame; the don't-fragment bit, 0x4000, is not in the
  // mask and is ignored.
  if ((usFragment & (kMoreFragments | kFragmentOffsetMask)) != 0) {
    DisabledTrace("Captured IP fragment dropped: flags and offset %04x", usFragment);
    return std::nullopt;
  }
  const uint8_t* pUdp = pFrame + kEthernetHeader + nIhl;
  uint16_t usUdpLength = ReadU16(pUdp + 4);
  if (usUdpLength > kMaxUdpLength) {
    DisabledTrace("Error, packet too long, Receive a Packet with len %d\n", usUdpLength);
    return std::nullopt;
  }
  // The UDP length includes its own 8-byte header: 108 leaves a 100-byte payload, and anything
  // below 8 is malformed.
  if (usUdpLength < kUdpHeader || nCaptured < kEthernetHeader + nIhl + usUdpLength) {
    DisabledTrace("Captured frame cut short: UDP length %d, %zu bytes", usUdpLength, nCaptured);
    return std::nullopt;
  }
  CapturedDatagram datagram;
  datagram.pPayload = pUdp + kUdpHeader;
  datagram.nLength = usUdpLength - int(kUdpHeader);
  // Byte 12 of the IPv4 header is the source address, copied raw so it stays in network order.
  std::memcpy(&datagram.dwSourceNet, pFrame + kEthernetHeader + 12, 4);
  std::memcpy(&datagram.usSourcePortNet, pUdp, 2);
  datagram.usDestPort = ReadU16(pUdp + 2);
  return datagram;
}
