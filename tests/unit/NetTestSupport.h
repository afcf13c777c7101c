#pragma once
// Shared by the socket tests: the namespace guard, process-wide net settings per test, plain peer
// sockets (also inside the namespaces of the two-LAN topology) and a recording receiver.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "net/LocalIp.h"
#include "net/PacketCapture.h"
#include "net/SocketReceiver.h"

inline bool InsideIsolatedNetns() {
  const char* pszValue = std::getenv("VELMORA_NETNS");
  return pszValue != nullptr && std::string(pszValue) == "1";
}

// Every test that opens a socket starts with this.
#define REQUIRE_NETNS()                                                                      \
  ASSERT_TRUE(InsideIsolatedNetns()) << "socket tests run only inside scripts/netns-run.sh " \
                                        "(VELMORA_NETNS=1)"

constexpr uint32_t Ip(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
  return a << 24 | b << 16 | c << 8 | d;
}

// Interface option and capture switch for one test; restored to the defaults afterwards.
class CNetSettingsScope {
 public:
  CNetSettingsScope(std::vector<uint32_t> localIps, bool bCapture) {
    SetLocalIpFilter(std::move(localIps));
    SetPacketCaptureEnabled(bCapture);
  }
  ~CNetSettingsScope() {
    SetLocalIpFilter({});
    SetPacketCaptureEnabled(true);
  }
};

struct PeerDatagram {
  std::string szData;
  uint32_t dwAddress;
  uint16_t usPort;
};

inline sockaddr_in SockAddr(uint32_t dwIp, uint16_t usPort) {
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(usPort);
  addr.sin_addr.s_addr = htonl(dwIp);
  return addr;
}

// A plain UDP socket of the test playing the other side.
class CPeerSocket {
 public:
  // Bound to (address, port); a group address binds the group for JoinGroup.
  CPeerSocket(uint32_t dwBindIp, uint16_t usPort) : m_hSocket(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0)) {
    int nOn = 1;
    setsockopt(m_hSocket, SOL_SOCKET, SO_REUSEADDR, &nOn, sizeof nOn);
    sockaddr_in addr = SockAddr(dwBindIp, usPort);
    m_bBound = bind(m_hSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  // Takes over a socket made elsewhere (another namespace) and binds it.
  CPeerSocket(int hSocket, uint32_t dwBindIp, uint16_t usPort) : m_hSocket(hSocket) {
    sockaddr_in addr = SockAddr(dwBindIp, usPort);
    m_bBound = hSocket >= 0 && bind(m_hSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  }
  ~CPeerSocket() {
    if (m_hSocket >= 0) close(m_hSocket);
  }
  CPeerSocket(const CPeerSocket&) = delete;
  CPeerSocket& operator=(const CPeerSocket&) = delete;

  bool IsBound() const { return m_bBound; }
  int Handle() const { return m_hSocket; }
  bool JoinGroup(uint32_t dwGroup, uint32_t dwInterfaceIp) {
    ip_mreq mreq{};
    mreq.imr_multiaddr.s_addr = htonl(dwGroup);
    mreq.imr_interface.s_addr = htonl(dwInterfaceIp);
    return setsockopt(m_hSocket, IPPROTO_IP, IP_ADD_MEMBERSHIP, &mreq, sizeof mreq) == 0;
  }
  bool Send(const std::string& szData, uint32_t dwIp, uint16_t usPort) {
    sockaddr_in to = SockAddr(dwIp, usPort);
    return sendto(m_hSocket, szData.data(), szData.size(), 0, reinterpret_cast<sockaddr*>(&to), sizeof to) ==
           ssize_t(szData.size());
  }
  // Waits at most nTimeout_ms for one datagram.
  std::optional<PeerDatagram> Receive(int nTimeout_ms) {
    pollfd fd{m_hSocket, POLLIN, 0};
    if (poll(&fd, 1, nTimeout_ms) <= 0) return std::nullopt;
    char buffer[4096];
    sockaddr_in from{};
    socklen_t nFromLen = sizeof from;
    ssize_t n = recvfrom(m_hSocket, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from),
                         &nFromLen);
    if (n < 0) return std::nullopt;
    return PeerDatagram{std::string(buffer, size_t(n)), ntohl(from.sin_addr.s_addr), ntohs(from.sin_port)};
  }
  // Everything waiting now.
  std::vector<PeerDatagram> Drain() {
    std::vector<PeerDatagram> all;
    for (int i = 0; i < 10000; ++i) {
      std::optional<PeerDatagram> d = Receive(0);
      if (!d) break;
      all.push_back(*d);
    }
    return all;
  }

 private:
  int m_hSocket;
  bool m_bBound = false;
};

// A UDP socket created inside a namespace of "ip netns" (e.g. cam1 of the two-LAN topology); -1 on
// failure. The socket stays in that namespace whichever thread uses it.
inline int OpenSocketInNetns(const std::string& szName) {
  int hSocket = -1;
  std::thread worker([&] {
    int hNetns = open(("/run/netns/" + szName).c_str(), O_RDONLY | O_CLOEXEC);
    if (hNetns < 0) return;
    if (setns(hNetns, CLONE_NEWNET) == 0) hSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    close(hNetns);
  });
  worker.join();
  return hSocket;
}

// True when the address belongs to this namespace.
inline bool IsLocalAddress(uint32_t dwIp) {
  int hSocket = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  sockaddr_in addr = SockAddr(dwIp, 0);
  bool bLocal = bind(hSocket, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
  close(hSocket);
  return bLocal;
}

struct ReceivedDatagram {
  std::string szData;
  uint32_t dwAddress;
  uint16_t usPort;
  SocketGroup* pGroup;
  UINT uMsg;
};

class CRecordingReceiver final : public ISocketReceiver {
 public:
  void OnReceive(const uint8_t* pData, int nLength, uint32_t dwAddress, uint16_t usPort, SocketGroup* pGroup,
                 UINT uMsg) override {
    received.push_back({std::string(reinterpret_cast<const char*>(pData), size_t(nLength)), dwAddress, usPort,
                        pGroup, uMsg});
    if (onReceive) onReceive(received.back());
  }
  void OnScanFinished(int nFlag, SocketGroup* pGroup) override {
    EXPECT_EQ(nFlag, 0);
    scanFinished.push_back(pGroup);
    if (onScanFinished) onScanFinished();
  }

  std::vector<ReceivedDatagram> received;
  std::vector<SocketGroup*> scanFinished;
  std::function<void(const ReceivedDatagram&)> onReceive;
  std::function<void()> onScanFinished;
};
