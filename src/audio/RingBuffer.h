#pragma once
// Byte ring shared by a sound thread and the event-loop thread; the owner holds the lock.
// Appending more than the free space first empties the ring: old sound is dropped, the newest kept.
#include <cstddef>
#include <cstdint>
#include <vector>

class CRingBuffer {
 public:
  // The capacity is rounded up to a multiple of 16 bytes.
  explicit CRingBuffer(size_t nCapacity);

  size_t Capacity() const { return m_buffer.size(); }
  size_t Count() const { return m_nCount; }
  bool IsFull() const { return m_nCount == m_buffer.size(); }

  // Of data longer than the capacity only the last Capacity() bytes are kept.
  void Append(const uint8_t* pData, size_t nLength);
  // Takes up to nLength bytes; returns how many were taken.
  size_t Read(uint8_t* pOut, size_t nLength);

 private:
  std::vector<uint8_t> m_buffer;
  size_t m_nReadPos = 0;
  size_t m_nWritePos = 0;
  size_t m_nCount = 0;
};
