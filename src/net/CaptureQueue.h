#pragma once
// Ring of datagrams handed in by the capture threads and read on the loop thread.
#include <array>
#include <cstdint>
#include <memory>
#include <mutex>

class CCaptureQueue {
 public:
  static constexpr int kSlotCount = 500;
  // Large enough for the capture receiver's largest payload (1500 - 8 bytes), so nothing it
  // hands in is cut or dropped for size.
  static constexpr int kSlotSize = 1500;

  CCaptureQueue();

  // Thread-safe. Copies the datagram into the next slot; false when the queue is full or the
  // datagram is larger than a slot (it is dropped). Address and port in network order.
  bool Push(const uint8_t* pData, int nLength, uint32_t dwAddressNet, uint16_t usPortNet);
  // Thread-safe. Copies the oldest datagram (at most nSize bytes) and frees its slot; 0 when empty.
  // Address and port come back in host order.
  int Pop(uint8_t* pBuffer, int nSize, uint32_t* pdwAddress, uint16_t* pusPort);

 private:
  struct Slot {
    uint8_t* pBuffer;
    int32_t nLength;
    uint32_t dwAddressNet;
    uint16_t usPortNet;
  };

  std::mutex m_mutex;
  std::unique_ptr<uint8_t[]> m_pStorage;
  std::array<Slot, kSlotCount> m_slots;
  // Empty when equal; full when write + 1 reaches read, so at most kSlotCount - 1 datagrams wait.
  int m_nReadPos = 0;
  int m_nWritePos = 0;
};
