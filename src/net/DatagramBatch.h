#pragma once
// Reads a socket in batches (one recvmmsg for many datagrams) and hands the datagrams out one at
// a time. Optionally keeps only those that arrived on a given interface.
#include <cstdint>
#include <memory>

class CDatagramBatch {
 public:
  static constexpr int kBatchSize = 16;
  // Longest datagram kept; longer ones, and those longer than the reader's buffer, are dropped
  // with a log line rather than handed on cut.
  static constexpr int kSlotSize = 2560;

  CDatagramBatch();
  ~CDatagramBatch();

  // 0 accepts every interface; otherwise the socket must have IP_PKTINFO on.
  void SetInterfaceFilter(unsigned uIfIndex) { m_uIfIndex = uIfIndex; }
  // Copies the next datagram that fits in nSize bytes, refilling from the socket when the batch is
  // used up; -1 when nothing is waiting. Address and port in host order.
  int Read(int hSocket, uint8_t* pBuffer, int nSize, uint32_t* pdwAddress, uint16_t* pusPort);
  // Forgets datagrams read from the socket but not handed out.
  void Clear() { m_nCount = m_nNext = 0; }

 private:
  struct Storage;
  bool Refill(int hSocket);
  bool ArrivedOnOwnInterface(int nIndex) const;

  std::unique_ptr<Storage> m_pStorage;
  int m_nCount = 0;
  int m_nNext = 0;
  unsigned m_uIfIndex = 0;
};
