#pragma once
// Non-blocking IPv4 UDP sockets for the cameras: bound unicast endpoints, multicast listeners
// that hear a group on one interface only, and the multicast sending interface.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "OutgoingDatagram.h"

namespace camsim {

class CNetworkError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct Datagram {
  size_t uLength = 0;
  uint32_t dwAddress = 0;  // host order
  uint16_t usPort = 0;
};

class CUdpSocket {
 public:
  // Bound to the address (host order) and port with SO_REUSEADDR, so cameras and clients in one
  // namespace can share group ports. Throws CNetworkError.
  CUdpSocket(uint32_t dwAddress, uint16_t usPort);
  ~CUdpSocket();
  CUdpSocket(CUdpSocket&& other) noexcept;
  CUdpSocket(const CUdpSocket&) = delete;
  CUdpSocket& operator=(const CUdpSocket&) = delete;
  CUdpSocket& operator=(CUdpSocket&&) = delete;

  // Joins the group on one interface and hears only the groups joined by this socket.
  void JoinGroup(uint32_t dwGroup, int nInterfaceIndex);
  // Multicast goes out on the interface with this socket's address, looped back to local listeners.
  void SetMulticastSender(uint32_t dwAddress, int nInterfaceIndex);
  void SetSendBuffer(int nBytes);

  bool SendTo(std::span<const uint8_t> bytes, uint32_t dwAddress, uint16_t usPort);
  // Sends the datagrams in their order, many per system call. A datagram that cannot be sent is
  // reported to onFailure with its errno and skipped; the rest still go. Returns the number sent.
  size_t SendBatch(std::span<const OutgoingDatagram> datagrams,
                   const std::function<void(const OutgoingDatagram&, int nErrno)>& onFailure);
  // One pending datagram, or nothing when none is waiting.
  std::optional<Datagram> Receive(std::span<uint8_t> buffer);

  int Fd() const { return m_fd; }

 private:
  void SetOption(int level, int name, const void* value, unsigned size, const char* what);
  int m_fd = -1;
  std::string m_szName;
};

// Index of the interface that holds the address, or failing that whose subnet contains it
// (127.0.0.x on loopback). Throws CNetworkError when none does.
int FindInterfaceIndex(uint32_t dwAddress);

}  // namespace camsim
