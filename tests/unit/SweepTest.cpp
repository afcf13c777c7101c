/*
 * Exercises the sweep sockets of CSocketManager on a virtual event loop. The first test binds peer
 * sockets on chosen loopback addresses and checks which of them get the sweep packet exactly once.
 * The second test registers two sweep sockets with different step times and a multicast socket,
 * then checks when and how often each receiver hears that the scan finished. Both tests need
 * network namespaces and set the local addresses through CNetSettingsScope. Each sweep socket
 * takes the step set by the SetSweepStep call just before its registration.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "net/SocketManager.h"
#include "platform/VirtualEventLoop.h"

namespace {

// One millisecond between sends keeps the sweep of 254 hosts short in virtual time.
constexpr uint32_t kStep_ms = 1;
// Limit for RunUntil. 254 sends at the slow 4 ms step come to about 1016 ms, far below this.
constexpr uint32_t kSweepWait_ms = 20000;

}  // namespace

TEST(Sweep, SendsToEveryOtherHostOfTheSlash24) {
  REQUIRE_NETNS();
  constexpr uint16_t kPort = 18301;
  CNetSettingsScope settings({Ip(127, 0, 0, 20)}, false);
  struct Listener {
    uint32_t dwIp;
    size_t nExpected;
  };
  // Hosts 1..254 of 127.0.0.0/24, whatever the real netmask (/8 on lo); not the network, broadcast,
  // own or another network's addresses.
  const Listener listeners[] = {{Ip(127, 0, 0, 0), 0},  {Ip(127, 0, 0, 1), 1},   {Ip(127, 0, 0, 19), 1},
                                {Ip(127, 0, 0, 21), 1}, {Ip(127, 0, 0, 254), 1}, {Ip(127, 0, 0, 255), 0},
                                {Ip(127, 0, 1, 20), 0}};
  // The peers are bound before the manager exists, so every datagram of the sweep finds its
  // listener bound.
  std::vector<std::unique_ptr<CPeerSocket>> peers;
  for (const Listener& l : listeners) {
    peers.push_back(std::make_unique<CPeerSocket>(l.dwIp, kPort));
    // A peer that cannot bind fails the test at once, naming its address.
    ASSERT_TRUE(peers.back()->IsBound()) << l.dwIp;
  }

  CVirtualEventLoop loop;
  CSocketManager manager(loop);
  // Set before registering. The registration itself starts the sweep, since no StartSweep call
  // comes before the wait.
  manager.SetSweepStep(kStep_ms);
  CRecordingReceiver receiver;
  const std::string szPacket = "discover";
  SocketGroup* pGroup = manager.RegisterSweepSocket(kPort, reinterpret_cast<const uint8_t*>(szPacket.data()),
                                                    int(szPacket.size()), &receiver);
  ASSERT_NE(pGroup, nullptr);
  // Runs virtual time until the receiver records a scan-finished report, and fails if
  // kSweepWait_ms passes first.
  ASSERT_TRUE(loop.RunUntil([&] { return !receiver.scanFinished.empty(); }, kSweepWait_ms));

  for (size_t i = 0; i < std::size(listeners); ++i) {
    SCOPED_TRACE(listeners[i].dwIp);
    // Drain returns what the peer received so far. A host hit twice would show as two datagrams
    // and fail the size check.
    std::vector<PeerDatagram> got = peers[i]->Drain();
    ASSERT_EQ(got.size(), listeners[i].nExpected);
    for (const PeerDatagram& d : got) {
      EXPECT_EQ(d.szData, szPacket);
      EXPECT_EQ(d.dwAddress, Ip(127, 0, 0, 20));
      EXPECT_EQ(d.usPort, kPort);
    }
  }
  // The sweep socket itself (127.0.0.20) got nothing, also once it reads its socket directly.
  loop.Advance(CSocketUdp::kReceivePathDelay_ms);
  EXPECT_TRUE(receiver.received.empty());
}

TEST(Sweep, ScanFinishedOncePerSocketAfterEverySweepSocketFinished) {
  REQUIRE_NETNS();
  constexpr uint16_t kFastPort = 18302;
  constexpr uint16_t kSlowPort = 18303;
  // Two local addresses give each sweep group two sockets, one per address. That is why host 254
  // expects two datagrams per port and each group reports twice.
  CNetSettingsScope settings({Ip(127, 0, 0, 20), Ip(127, 0, 0, 21)}, false);
  // The last host of each sweep; its datagrams must all be there when the scan is reported finished.
  CPeerSocket lastFast(Ip(127, 0, 0, 254), kFastPort);
  CPeerSocket lastSlow(Ip(127, 0, 0, 254), kSlowPort);
  ASSERT_TRUE(lastFast.IsBound() && lastSlow.IsBound());

  CVirtualEventLoop loop;
  CSocketManager manager(loop);
  CRecordingReceiver fastReceiver;
  CRecordingReceiver slowReceiver;
  std::map<uint16_t, size_t> lastHostCounts;
  // Drains host 254 only at the first scan-finished report. Later reports find the map filled and
  // leave it, so the counts show what had arrived by the first report.
  auto countLastHosts = [&] {
    if (lastHostCounts.empty()) {
      lastHostCounts[kFastPort] = lastFast.Drain().size();
      lastHostCounts[kSlowPort] = lastSlow.Drain().size();
    }
  };
  fastReceiver.onScanFinished = countLastHosts;
  slowReceiver.onScanFinished = countLastHosts;

  const uint8_t byPacket[] = {0x01};
  // The multicast socket reports to fastReceiver too, so its reports interleave with those of
  // pFast.
  SocketGroup* pMulticast = manager.RegisterSocket(Ip(236, 5, 7, 23), 18304, true, &fastReceiver);
  manager.SetSweepStep(kStep_ms);
  SocketGroup* pFast = manager.RegisterSweepSocket(kFastPort, byPacket, 1, &fastReceiver);
  // With a step four times longer, this sweep finishes last, and each round waits for its report.
  manager.SetSweepStep(4 * kStep_ms);
  SocketGroup* pSlow = manager.RegisterSweepSocket(kSlowPort, byPacket, 1, &slowReceiver);
  ASSERT_TRUE(pMulticast && pFast && pSlow);

  // Round 0 checks the sweeps that registration started. Round 1 restarts both with StartSweep and
  // expects the same reports again.
  for (int nRound = 0; nRound < 2; ++nRound) {
    SCOPED_TRACE(nRound);
    // Clearing before each round keeps round 0's reports from counting in round 1.
    fastReceiver.scanFinished.clear();
    slowReceiver.scanFinished.clear();
    lastHostCounts.clear();
    if (nRound == 1) {
      manager.StartSweep(pFast);
      manager.StartSweep(pSlow);
    }
    ASSERT_TRUE(loop.RunUntil([&] { return !slowReceiver.scanFinished.empty(); }, kSweepWait_ms));
    // Both sweep sockets of both groups had sent to host 254 before the first report.
    EXPECT_EQ(lastHostCounts[kFastPort], 2u);
    EXPECT_EQ(lastHostCounts[kSlowPort], 2u);
    // Once per registered socket, in message order, whatever kind of group.
    EXPECT_EQ(fastReceiver.scanFinished, (std::vector<SocketGroup*>{pMulticast, pMulticast, pFast, pFast}));
    EXPECT_EQ(slowReceiver.scanFinished, (std::vector<SocketGroup*>{pSlow, pSlow}));
  }
}
