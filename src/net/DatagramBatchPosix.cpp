/*
 * Read serves datagrams from a batch filled by one non-blocking recvmmsg, and refills only when
 * m_nNext reaches m_nCount. Storage holds, per message, the data buffer, the source address,
 * control space for IP_PKTINFO and the headers. It is allocated on the first Refill and reused
 * afterwards, so a never-read object allocates nothing.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>

#include "log/DebugLog.h"
#include "net/DatagramBatch.h"

struct CDatagramBatch::Storage {
  uint8_t data[kBatchSize][kSlotSize];
  sockaddr_in from[kBatchSize];
  // Aligned for the CMSG macros, with room for exactly one in_pktinfo message per datagram.
  alignas(cmsghdr) uint8_t control[kBatchSize][CMSG_SPACE(sizeof(in_pktinfo))];
  iovec iov[kBatchSize];
  mmsghdr msgs[kBatchSize];
};

CDatagramBatch::CDatagramBatch() = default;
CDatagramBatch::~CDatagramBatch() = default;

bool CDatagramBatch::Refill(int hSocket) {
  if (!m_pStorage) m_pStorage = std::make_unique<Storage>();
  Storage& s = *m_pStorage;
  // Every header is rebuilt before each call, since recvmmsg overwrites the name and control
  // lengths, the flags and msg_len.
  for (int i = 0; i < kBatchSize; ++i) {
    s.iov[i] = iovec{s.data[i], kSlotSize};
    msghdr& hdr = s.msgs[i].msg_hdr;
    hdr = msghdr{};
    hdr.msg_name = &s.from[i];
    hdr.msg_namelen = sizeof s.from[i];
    hdr.msg_iov = &s.iov[i];
    hdr.msg_iovlen = 1;
    hdr.msg_control = s.control[i];
    hdr.msg_controllen = sizeof s.control[i];
    s.msgs[i].msg_len = 0;
  }
  // With MSG_DONTWAIT an empty socket returns -1 at once; the count is clamped to 0, so the batch
  // then reads as empty.
  int n = recvmmsg(hSocket, s.msgs, kBatchSize, MSG_DONTWAIT, nullptr);
  m_nNext = 0;
  m_nCount = std::max(n, 0);
  return n > 0;
}

bool CDatagramBatch::ArrivedOnOwnInterface(int nIndex) const {
  if (m_uIfIndex == 0) return true;
  msghdr& hdr = m_pStorage->msgs[nIndex].msg_hdr;
  // The first IP_PKTINFO message decides. A datagram without one, for instance on a socket without
  // IP_PKTINFO enabled, is rejected whenever a filter is set.
  for (cmsghdr* c = CMSG_FIRSTHDR(&hdr); c != nullptr; c = CMSG_NXTHDR(&hdr, c)) {
    if (c->cmsg_level != IPPROTO_IP || c->cmsg_type != IP_PKTINFO) continue;
    in_pktinfo info;
    std::memcpy(&info, CMSG_DATA(c), sizeof info);
    return unsigned(info.ipi_ifindex) == m_uIfIndex;
  }
  return false;
}

int CDatagramBatch::Read(int hSocket, uint8_t* pBuffer, int nSize, uint32_t* pdwAddress, uint16_t* pusPort) {
  // Bounded: a flood from other interfaces ends the read; the socket stays readable and is read again.
  for (int nRefills = 0; nRefills < 64; ++nRefills) {
    while (m_nNext < m_nCount) {
      int i = m_nNext++;
      if (!ArrivedOnOwnInterface(i)) {
        DisabledTrace("CDatagramBatch::Read: datagram from another interface dropped");
        continue;
      }
      const Storage& s = *m_pStorage;
      const int nLength = int(s.msgs[i].msg_len);
      // A cut datagram would be parsed as a shorter one: dropped whole.
      if ((s.msgs[i].msg_hdr.msg_flags & MSG_TRUNC) != 0 || nLength > nSize) {
        VLOG(2, "CDatagramBatch::Read: datagram longer than %d bytes dropped", std::min(nSize, kSlotSize));
        continue;
      }
      std::memcpy(pBuffer, s.data[i], size_t(nLength));
      if (pdwAddress != nullptr) *pdwAddress = ntohl(s.from[i].sin_addr.s_addr);
      if (pusPort != nullptr) *pusPort = ntohs(s.from[i].sin_port);
      return nLength;
    }
    // The batch is used up: refill it. An empty socket or an error ends the call with -1.
    if (!Refill(hSocket)) return -1;
  }
  return -1;
}
