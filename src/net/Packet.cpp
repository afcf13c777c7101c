/*
 * Implements CPacket's bounded reads and writes. Every operation first asks Claim for its byte
 * range, which checks the range against the remaining length and advances the shared position, and
 * only then touches the buffer, so a failed check throws before any byte moves.
 */
#include "net/Packet.h"

#include <cstring>

size_t CPacket::Claim(size_t n) {
  // Comparing n with Remaining() rather than adding n to the position cannot wrap around for a
  // huge n, given the position never passes the length.
  if (n > Remaining()) throw CParserException();
  const size_t nStart = m_nPosition;
  m_nPosition += n;
  return nStart;
}

uint8_t* CPacket::ClaimForWrite(size_t n) {
  // A read-only view has no write pointer, so every write throws here before Claim moves the
  // position.
  if (m_pWrite == nullptr) throw CParserException();
  return m_pWrite + Claim(n);
}

void CPacket::WriteBytes(const void* pSource, size_t n) {
  uint8_t* p = ClaimForWrite(n);
  // For zero bytes memcpy is not called at all.
  if (n != 0) std::memcpy(p, pSource, n);
}

void CPacket::ReadBytes(void* pDestination, size_t n) {
  const size_t nStart = Claim(n);
  if (n != 0) std::memcpy(pDestination, m_pRead + nStart, n);
}

void CPacket::WriteU8(uint8_t v) { *ClaimForWrite(1) = v; }

uint8_t CPacket::ReadU8() { return m_pRead[Claim(1)]; }

void CPacket::WriteU16(uint16_t v) {
  uint8_t* p = ClaimForWrite(2);
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}

void CPacket::WriteU32(uint32_t v) {
  uint8_t* p = ClaimForWrite(4);
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}

uint16_t CPacket::ReadU16() {
  const uint8_t* p = m_pRead + Claim(2);
  // High byte first: the bytes 0x12 0x34 read as 0x1234.
  return static_cast<uint16_t>(p[0] << 8 | p[1]);
}

uint32_t CPacket::ReadU32() {
  const uint8_t* p = m_pRead + Claim(4);
  return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

void CPacket::WriteRaw32(uint32_t v) {
  uint8_t* p = ClaimForWrite(4);
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

uint32_t CPacket::ReadRaw32() {
  const uint8_t* p = m_pRead + Claim(4);
  // Low byte first: the bytes 01 02 03 04 read as 0x04030201, and WriteRaw32 of that value writes
  // the same four bytes back.
  return uint32_t{p[3]} << 24 | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
}

// Skip throws like a read when n passes the end.
void CPacket::Skip(size_t n) { Claim(n); }
