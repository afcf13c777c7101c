#pragma once
// Bounded reader and writer over a byte buffer: the only way protocol code touches datagram bytes.
// Numbers are big-endian on the wire; the raw 32-bit form keeps the wire bytes unchanged (camera ids).
#include <cstddef>
#include <cstdint>

#include "net/ParserException.h"

class CPacket {
 public:
  // Writable buffer of nCapacity bytes.
  CPacket(uint8_t* pBuffer, size_t nCapacity) : m_pRead(pBuffer), m_pWrite(pBuffer), m_nLength(nCapacity) {}
  // Read-only view: every write throws as if the buffer were full.
  CPacket(const uint8_t* pData, size_t nLength) : m_pRead(pData), m_pWrite(nullptr), m_nLength(nLength) {}

  // Each operation throws CParserException, and changes neither buffer nor position, when
  // position + n would pass the length.
  void WriteBytes(const void* pSource, size_t n);
  void ReadBytes(void* pDestination, size_t n);
  void WriteU8(uint8_t v);
  uint8_t ReadU8();
  void WriteU16(uint16_t v);
  void WriteU32(uint32_t v);
  uint16_t ReadU16();
  uint32_t ReadU32();
  // Four bytes taken as a little-endian number, so that the wire bytes round-trip unchanged.
  void WriteRaw32(uint32_t v);
  uint32_t ReadRaw32();
  void Skip(size_t n);

  size_t Position() const { return m_nPosition; }
  size_t Length() const { return m_nLength; }
  size_t Remaining() const { return m_nLength - m_nPosition; }
  const uint8_t* Data() const { return m_pRead; }

 private:
  // Position of the next n bytes, advancing past them; throws when they do not fit.
  size_t Claim(size_t n);
  uint8_t* ClaimForWrite(size_t n);

  const uint8_t* m_pRead;
  uint8_t* m_pWrite;
  size_t m_nLength;
  size_t m_nPosition = 0;
};
