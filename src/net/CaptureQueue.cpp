/*
 * A fixed ring of slots, each pointing into one buffer allocated in the constructor, so Push and
 * Pop copy bytes without allocating. One mutex guards both positions. Push advances the write
 * position and Pop the read position, each modulo kSlotCount.
 */
#include "net/CaptureQueue.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>

#include "log/DebugLog.h"

CCaptureQueue::CCaptureQueue() : m_pStorage(new uint8_t[size_t{kSlotCount} * kSlotSize]) {
  // Slot i starts i × 1500 bytes into the storage; for example, slot 2 starts at byte 3000.
  for (int i = 0; i < kSlotCount; ++i) m_slots[i] = Slot{m_pStorage.get() + size_t(i) * kSlotSize, 0, 0, 0};
}

bool CCaptureQueue::Push(const uint8_t* pData, int nLength, uint32_t dwAddressNet, uint16_t usPortNet) {
  std::lock_guard<std::mutex> lock(m_mutex);
  int nNext = (m_nWritePos + 1) % kSlotCount;
  // A zero-length datagram is accepted, and it later pops as 0, the same value Pop returns when
  // the queue is empty.
  if (nNext == m_nReadPos || nLength < 0 || nLength > kSlotSize) {
    DisabledTrace("Drop Packets, ReadPos=%d, write pos=%d, %x", m_nReadPos, m_nWritePos, usPortNet);
    return false;
  }
  Slot& slot = m_slots[m_nWritePos];
  std::memcpy(slot.pBuffer, pData, size_t(nLength));
  slot.nLength = nLength;
  slot.dwAddressNet = dwAddressNet;
  slot.usPortNet = usPortNet;
  m_nWritePos = nNext;
  return true;
}

int CCaptureQueue::Pop(uint8_t* pBuffer, int nSize, uint32_t* pdwAddress, uint16_t* pusPort) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_nReadPos == m_nWritePos) return 0;
  const Slot& slot = m_slots[m_nReadPos];
  // A buffer smaller than the datagram gets its first nSize bytes and the rest is lost, since the
  // slot is freed anyway. A negative nSize copies nothing.
  int nCopy = std::clamp(slot.nLength, 0, std::max(nSize, 0));
  std::memcpy(pBuffer, slot.pBuffer, size_t(nCopy));
  if (pdwAddress != nullptr) *pdwAddress = ntohl(slot.dwAddressNet);
  if (pusPort != nullptr) *pusPort = ntohs(slot.usPortNet);
  m_nReadPos = (m_nReadPos + 1) % kSlotCount;
  return nCopy;
}
