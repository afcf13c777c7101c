/*
 * Implements a fixed-size byte ring with separate read and write positions and a count, copying in
 * at most two pieces across the wrap point.
 */
#include "audio/RingBuffer.h"

#include <algorithm>
#include <cstring>

// Rounding example: 100 becomes 112, and 0 becomes the 16-byte minimum.
CRingBuffer::CRingBuffer(size_t nCapacity) : m_buffer(std::max<size_t>((nCapacity + 15) & ~size_t{15}, 16)) {}

void CRingBuffer::Append(const uint8_t* pData, size_t nLength) {
  if (nLength == 0) return;
  if (nLength > m_buffer.size()) {
    pData += nLength - m_buffer.size();
    nLength = m_buffer.size();
  }
  // When the new data does not fit the free space, everything unread is discarded instead of only
  // the oldest bytes.
  if (nLength > m_buffer.size() - m_nCount) {
    m_nReadPos = m_nWritePos = m_nCount = 0;
  }
  const size_t nFirst = std::min(nLength, m_buffer.size() - m_nWritePos);
  std::memcpy(m_buffer.data() + m_nWritePos, pData, nFirst);
  std::memcpy(m_buffer.data(), pData + nFirst, nLength - nFirst);
  m_nWritePos = (m_nWritePos + nLength) % m_buffer.size();
  m_nCount += nLength;
}

size_t CRingBuffer::Read(uint8_t* pOut, size_t nLength) {
  const size_t nTaken = std::min(nLength, m_nCount);
  const size_t nFirst = std::min(nTaken, m_buffer.size() - m_nReadPos);
  std::memcpy(pOut, m_buffer.data() + m_nReadPos, nFirst);
  std::memcpy(pOut + nFirst, m_buffer.data(), nTaken - nFirst);
  m_nReadPos = (m_nReadPos + nTaken) % m_buffer.size();
  m_nCount -= nTaken;
  return nTaken;
}
