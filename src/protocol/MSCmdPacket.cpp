/*
 * Writes the 16-byte header of a request and reads the header of an answer.
 */
#include "protocol/MSCmdPacket.h"

// The header is 1 + 1 + 2 + 2 + 2 + 4 + 4 = 16 bytes.
CMSRequestPacket::CMSRequestPacket(uint8_t byCode) : m_packet(m_byBuffer, sizeof m_byBuffer) {
  m_packet.WriteU8(MS_MAGIC);
  m_packet.WriteU8(byCode);
  m_packet.WriteU16(1);
  m_packet.WriteU16(1);
  m_packet.WriteU16(0);
  m_packet.WriteU32(0);
  m_packet.WriteU32(0);
}

MSAnswerHeader ReadMSAnswerHeader(CPacket& packet) {
  MSAnswerHeader header;
  header.byMagic = packet.ReadU8();
  header.byCode = packet.ReadU8();
  packet.Skip(6);
  // The version sits at offset 8, and the final Skip brings the reader to byte 16.
  header.usMsVersion = packet.ReadU16();
  packet.Skip(6);
  return header;
}
