/*
 * Reads and writes the 16-byte command header through CWireReader and CWireWriter. The field order
 * in both must match the wire layout.
 */
#include "CommandHeader.h"

#include <algorithm>

namespace camsim {

CommandHeader ReadCommandHeader(CWireReader& reader) {
  CommandHeader header;
  header.byMagic = reader.ReadU8();
  header.byCode = reader.ReadU8();
  // Reserved words are read and dropped to keep the offsets of the fields after them.
  reader.ReadU16();  // reserved
  header.usTotalLength = reader.ReadU16();
  reader.ReadU16();  // reserved
  header.dwSource = reader.ReadU32();
  // Kept as raw bytes so it compares directly with a CameraId in wire order.
  auto destination = reader.ReadBytes(4);
  std::copy(destination.begin(), destination.end(), header.byDestination.begin());
  return header;
}

std::vector<uint8_t> BuildAnswer(uint8_t byCode, const CameraId& source, uint32_t dwDestination,
                                 std::span<const uint8_t> body) {
  CWireWriter writer;
  writer.WriteU8(kCommandMagic);
  writer.WriteU8(byCode);
  writer.WriteU16(0);
  // The total length counts the header too: a 20-byte body gives 36.
  writer.WriteU16(static_cast<uint16_t>(kHeaderSize + body.size()));
  writer.WriteU16(0);
  // The camera id goes in the source slot as bytes, unlike a request's numeric source.
  writer.WriteBytes(source);
  writer.WriteU32(dwDestination);
  writer.WriteBytes(body);
  return std::move(writer.Data());
}

}  // namespace camsim
