/*
 * Builds and checks the 16-byte command header. BuildCommand writes the magic, the code, a total
 * length and both addresses ahead of the body. ParseHeader reads a received datagram the same way,
 * decides whether it is meant for this client and records where its body starts.
 */
#include "protocol/CommandHeader.h"

#include <algorithm>

#include "log/DebugLog.h"
#include "net/Packet.h"

namespace {
constexpr uint8_t IGNORED_FIRST_BYTE = 0x5B;  // '['
}  // namespace

size_t BuildCommand(uint8_t* pBuffer, size_t nCapacity, uint8_t byCode, uint32_t dwSourceAddress,
                    uint32_t dwDestId, const uint8_t* pBody, size_t nBodyLength) {
  // Bodies above 2544 bytes would not fit next to the header in the 2560-byte buffer.
  if (nBodyLength > MAX_COMMAND_BODY) throw CParserException();
  CPacket out(pBuffer, std::min(nCapacity, COMMAND_BUFFER_SIZE));
  out.WriteU8(COMMAND_MAGIC);
  out.WriteU8(byCode);
  out.WriteU8(0);
  out.WriteU8(0);
  // The length field counts the header too, e.g. an empty body gives 16.
  out.WriteU16(static_cast<uint16_t>(COMMAND_HEADER_SIZE + nBodyLength));
  out.WriteU16(0);
  out.WriteU32(dwSourceAddress);
  out.WriteRaw32(dwDestId);
  out.WriteBytes(pBody, nBodyLength);
  return out.Position();
}

bool ParseHeader(const uint8_t* pDatagram, size_t nLength, uint32_t dwLocalAddress, CommandHeader& header) {
  // Reset first, so a rejected datagram leaves no stale body pointer.
  header = CommandHeader{};
  CPacket in(pDatagram, nLength);
  const uint8_t byMagic = in.ReadU8();
  if (byMagic == IGNORED_FIRST_BYTE) {
    header.enRejection = HeaderRejection::Ignored;
    return false;
  }
  if (byMagic != COMMAND_MAGIC) {
    DisabledTrace("Receive command: Error Magiccode");
    header.enRejection = HeaderRejection::BadMagic;
    return false;
  }
  header.byCode = in.ReadU8();
  in.Skip(6);  // reserved u8 pair, total length (the datagram's own length counts), reserved u16
  header.dwSourceId = in.ReadRaw32();
  header.dwDestination = in.ReadU32();
  // The accepted destinations are broadcast, this client's address, or 0.
  if (header.dwDestination != BROADCAST_DESTINATION && header.dwDestination != dwLocalAddress &&
      header.dwDestination != 0) {
    header.enRejection = HeaderRejection::ForeignDestination;
    return false;
  }
  // The body points into pDatagram, so it is valid only as long as the caller's buffer lives.
  header.pBody = pDatagram + in.Position();
  header.nBodyLength = in.Remaining();
  return true;
}
