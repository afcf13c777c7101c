/*
 * Implements the socket wrapper on POSIX calls. Addresses and ports stay in host order everywhere
 * except inside MakeAddress and AddressOf, which do the conversion. The constructor creates,
 * configures and binds the descriptor in one step, and the object owns it until it is destroyed or
 * moved from. Each option setter goes through SetOption, which turns a failed setsockopt into a
 * CNetworkError naming the option and the socket's address:port. Sending and receiving never
 * throw: failures come back as return values or through SendBatch's callback.
 */
#include "UdpSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <utility>

#include "ScenarioValues.h"

namespace camsim {
namespace {

sockaddr_in MakeAddress(uint32_t dwAddress, uint16_t usPort) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(dwAddress);
  addr.sin_port = htons(usPort);
  return addr;
}

uint32_t AddressOf(const sockaddr* sa) {
  return ntohl(reinterpret_cast<const sockaddr_in*>(sa)->sin_addr.s_addr);
}

}  // namespace

// SOCK_NONBLOCK makes Receive return at once when nothing is waiting, and makes a send fail
// instead of block when the send buffer is full. SOCK_CLOEXEC keeps the descriptor out of child
// processes.
CUdpSocket::CUdpSocket(uint32_t dwAddress, uint16_t usPort)
    : m_fd(socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)),
      m_szName(FormatAddress(dwAddress) + ":" + std::to_string(usPort)) {
  if (m_fd < 0) throw CNetworkError("socket: " + std::string(std::strerror(errno)));
  // The destructor does not run for a constructor that throws, so this block closes the descriptor
  // itself before rethrowing.
  try {
    int one = 1;
    SetOption(SOL_SOCKET, SO_REUSEADDR, &one, sizeof one, "SO_REUSEADDR");
    sockaddr_in addr = MakeAddress(dwAddress, usPort);
    if (bind(m_fd, reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) {
      throw CNetworkError("bind " + m_szName + ": " + std::strerror(errno));
    }
  } catch (const CNetworkError&) {
    close(m_fd);
    throw;
  }
}

CUdpSocket::~CUdpSocket() {
  if (m_fd >= 0) close(m_fd);
}

// Leaving -1 behind stops the moved-from object's destructor from closing the descriptor.
CUdpSocket::CUdpSocket(CUdpSocket&& other) noexcept
    : m_fd(std::exchange(other.m_fd, -1)), m_szName(std::move(other.m_szName)) {}

void CUdpSocket::SetOption(int level, int name, const void* value, unsigned size, const char* what) {
  if (setsockopt(m_fd, level, name, value, size) != 0) {
    throw CNetworkError(std::string(what) + " on " + m_szName + ": " + std::strerror(errno));
  }
}

// Clearing IP_MULTICAST_ALL stops Linux from delivering this port's traffic for groups joined by
// other sockets. The interface index in ip_mreqn pins the membership to that one interface.
void CUdpSocket::JoinGroup(uint32_t dwGroup, int nInterfaceIndex) {
  int zero = 0;
  SetOption(IPPROTO_IP, IP_MULTICAST_ALL, &zero, sizeof zero, "IP_MULTICAST_ALL");
  ip_mreqn request{};
  request.imr_multiaddr.s_addr = htonl(dwGroup);
  request.imr_ifindex = nInterfaceIndex;
  SetOption(IPPROTO_IP, IP_ADD_MEMBERSHIP, &request, sizeof request, "IP_ADD_MEMBERSHIP");
}

// Loopback lets listeners on this host hear the datagrams, and a TTL of 1 keeps them on the local
// link.
void CUdpSocket::SetMulticastSender(uint32_t dwAddress, int nInterfaceIndex) {
  ip_mreqn request{};
  request.imr_address.s_addr = htonl(dwAddress);
  request.imr_ifindex = nInterfaceIndex;
  SetOption(IPPROTO_IP, IP_MULTICAST_IF, &request, sizeof request, "IP_MULTICAST_IF");
  int one = 1;
  SetOption(IPPROTO_IP, IP_MULTICAST_LOOP, &one, sizeof one, "IP_MULTICAST_LOOP");
  SetOption(IPPROTO_IP, IP_MULTICAST_TTL, &one, sizeof one, "IP_MULTICAST_TTL");
}

void CUdpSocket::SetSendBuffer(int nBytes) {
  SetOption(SOL_SOCKET, SO_SNDBUF, &nBytes, sizeof nBytes, "SO_SNDBUF");
}

bool CUdpSocket::SendTo(std::span<const uint8_t> bytes, uint32_t dwAddress, uint16_t usPort) {
  sockaddr_in addr = MakeAddress(dwAddress, usPort);
  ssize_t sent =
      sendto(m_fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&addr), sizeof addr);
  return sent == static_cast<ssize_t>(bytes.size());
}

size_t CUdpSocket::SendBatch(std::span<const OutgoingDatagram> datagrams,
                             const std::function<void(const OutgoingDatagram&, int nErrno)>& onFailure) {
  constexpr size_t kPerCall = 256;
  std::array<sockaddr_in, kPerCall> addresses;
  std::array<iovec, kPerCall> vectors;
  std::array<mmsghdr, kPerCall> messages;
  size_t uSent = 0;
  size_t uNext = 0;
  while (uNext < datagrams.size()) {
    // Example: 600 datagrams go out as calls of 256, 256 and 88. A call that sends only 100 of 256
    // moves uNext by 100, so the next call resumes at the first unsent datagram and order is kept.
    const size_t uCount = std::min(kPerCall, datagrams.size() - uNext);
    for (size_t i = 0; i < uCount; ++i) {
      const OutgoingDatagram& datagram = datagrams[uNext + i];
      addresses[i] = MakeAddress(datagram.dwAddress, datagram.usPort);
      vectors[i] = {const_cast<uint8_t*>(datagram.bytes.data()), datagram.bytes.size()};
      messages[i] = {};
      messages[i].msg_hdr.msg_name = &addresses[i];
      messages[i].msg_hdr.msg_namelen = sizeof addresses[i];
      messages[i].msg_hdr.msg_iov = &vectors[i];
      messages[i].msg_hdr.msg_iovlen = 1;
    }
    const int nDone = sendmmsg(m_fd, messages.data(), static_cast<unsigned>(uCount), 0);
    if (nDone > 0) {
      uSent += static_cast<size_t>(nDone);
      uNext += static_cast<size_t>(nDone);
      continue;
    }
    // The first datagram of the call failed: report it and go on after it.
    onFailure(datagrams[uNext], errno);
    // Skipping exactly the failed datagram guarantees the loop makes progress. A sendmmsg return
    // of 0 also lands here, with errno as it stands.
    ++uNext;
  }
  return uSent;
}

// MSG_TRUNC makes recvfrom return the datagram's real length even when it did not fit, so the min
// clamps it: 2000 bytes read into a 1500-byte buffer give uLength 1500. Any error, EAGAIN
// included, gives nullopt.
std::optional<Datagram> CUdpSocket::Receive(std::span<uint8_t> buffer) {
  sockaddr_in from{};
  socklen_t fromLength = sizeof from;
  ssize_t n = recvfrom(m_fd, buffer.data(), buffer.size(), MSG_TRUNC, reinterpret_cast<sockaddr*>(&from),
                       &fromLength);
  if (n < 0) return std::nullopt;
  return Datagram{std::min(static_cast<size_t>(n), buffer.size()), ntohl(from.sin_addr.s_addr),
                  ntohs(from.sin_port)};
}

int FindInterfaceIndex(uint32_t dwAddress) {
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) throw CNetworkError("getifaddrs: " + std::string(std::strerror(errno)));
  int exact = 0;
  int subnet = 0;
  for (ifaddrs* it = list; it != nullptr; it = it->ifa_next) {
    if (it->ifa_addr == nullptr || it->ifa_addr->sa_family != AF_INET || it->ifa_netmask == nullptr) continue;
    uint32_t address = AddressOf(it->ifa_addr);
    uint32_t mask = AddressOf(it->ifa_netmask);
    int index = static_cast<int>(if_nametoindex(it->ifa_name));
    if (address == dwAddress && exact == 0) exact = index;
    if ((address & mask) == (dwAddress & mask) && subnet == 0) subnet = index;
  }
  freeifaddrs(list);
  if (exact != 0) return exact;
  if (subnet != 0) return subnet;
  throw CNetworkError("no interface holds or reaches " + FormatAddress(dwAddress));
}

}  // namespace camsim
