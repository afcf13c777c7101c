/*
 * Tests CSocketManager on three loopback addresses inside the isolated network namespace. Each
 * RegisterSocket call gets one socket per local address and a run of consecutive message numbers.
 * SendTo picks one socket by message number, or all of a group's sockets. Received datagrams reach
 * the receiver tagged with the message number of the socket that heard them. CVirtualEventLoop
 * carries the notifications and CRecordingReceiver collects what arrives.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "log/Exceptions.h"
#include "net/SocketManager.h"
#include "platform/VirtualEventLoop.h"

namespace {

// The registered sockets join kGroup, while the peer listener joins the separate kSendGroup, so
// sends are never mixed with what the manager listens to.
constexpr uint32_t kGroup = Ip(236, 5, 7, 23);
constexpr uint32_t kSendGroup = Ip(236, 5, 7, 22);

const uint8_t* Bytes(const std::string& s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// A manager on three local addresses of lo, capture off.
class SocketManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_NETNS();
    pManager = std::make_unique<CSocketManager>(loop);
  }
  // Waits until the first nSockets sockets of the group heard a datagram; with no capture receiver
  // feeding them they read their sockets directly from the first one on.
  void WaitAndSwitchToSocketPath(SocketGroup* pGroup, size_t nSockets) {
    ASSERT_TRUE(loop.RunUntil(
        [&] {
          return std::all_of(pGroup->pSockets.begin(), pGroup->pSockets.begin() + long(nSockets),
                             [](const auto& s) { return s->GetReceiveState() == CSocketUdp::RECV_SOCKET; });
        },
        5000));
  }

  // Declared before pManager, so the manager is destroyed before these settings are restored.
  CNetSettingsScope settings{{Ip(127, 0, 0, 1), Ip(127, 0, 0, 2), Ip(127, 0, 0, 3)}, false};
  CVirtualEventLoop loop;
  CRecordingReceiver receiver;
  std::unique_ptr<CSocketManager> pManager;
};

}  // namespace

TEST_F(SocketManagerTest, OneSocketPerLocalAddressWithConsecutiveMessages) {
  SocketGroup* pFirst = pManager->RegisterSocket(kGroup, 18401, true, &receiver);
  SocketGroup* pSecond = pManager->RegisterSocket(0, 18402, false, &receiver);
  ASSERT_TRUE(pFirst && pSecond);
  // Three addresses give three message numbers per group: 0x8000 to 0x8002 for the first group, so
  // the second starts at 0x8003.
  EXPECT_EQ(pFirst->uBaseMsg, 0x8000u);
  EXPECT_EQ(pSecond->uBaseMsg, 0x8003u);
  EXPECT_EQ(pFirst->byRecvBuffer.size(), 2560u);
  EXPECT_EQ(pSecond->byRecvBuffer.size(), 1024000u);
  // Messages 0x8000 + i and 0x8003 + i both belong to the socket on 127.0.0.(1 + i); for example,
  // 0x8004 maps to 127.0.0.2.
  for (UINT i = 0; i < 3; ++i) {
    ASSERT_EQ(pFirst->pSockets.size(), 3u);
    EXPECT_EQ(pManager->GetListenIp(0x8000 + i), Ip(127, 0, 0, 1 + i));
    EXPECT_EQ(pManager->GetListenIp(0x8003 + i), Ip(127, 0, 0, 1 + i));
    EXPECT_EQ(pFirst->pSockets[i]->GetMode(), CSocketBase::MODE_AUTO);
    EXPECT_TRUE(pFirst->pSockets[i]->IsJoined());
  }
  EXPECT_EQ(pManager->GetListenIp(0x8006), 0u);
}

TEST_F(SocketManagerTest, BindFailureThrowsAndRegistersNothing) {
  ASSERT_NE(pManager->RegisterSocket(0, 18403, true, &receiver), nullptr);
  // Port 18403 is already bound, so the second call throws; the next group still starts at 0x8003,
  // which shows the failed call took no message numbers.
  EXPECT_THROW(pManager->RegisterSocket(0, 18403, true, &receiver), CExceptionBase);
  SocketGroup* pNext = pManager->RegisterSocket(0, 18404, true, &receiver);
  ASSERT_NE(pNext, nullptr);
  EXPECT_EQ(pNext->uBaseMsg, 0x8003u);
}

TEST_F(SocketManagerTest, SendGoesThroughOneSocketOrEveryInterface) {
  SocketGroup* pGroup = pManager->RegisterSocket(kGroup, 18405, true, &receiver);
  ASSERT_NE(pGroup, nullptr);
  CPeerSocket listener(kSendGroup, 18405);
  ASSERT_TRUE(listener.JoinGroup(kSendGroup, Ip(127, 0, 0, 1)));
  const std::string szData = "search";
  struct Case {
    SocketGroup* pGroup;
    UINT uMsg;
    int nResult;
    std::multiset<uint32_t> sources;
  };
  // nResult is the byte count, 6 for "search"; 0x8001 is the socket on 127.0.0.2.
  const Case cases[] = {
      {pGroup, 0, 6, {Ip(127, 0, 0, 1), Ip(127, 0, 0, 2), Ip(127, 0, 0, 3)}},  // once per interface
      {nullptr, 0x8001, 6, {Ip(127, 0, 0, 2)}},                                // the named socket only
      {pGroup, 0x8001, 6, {Ip(127, 0, 0, 2)}},                                 // the message number wins
      {nullptr, 0x8009, 0, {}},                                                // neither
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.uMsg);
    EXPECT_EQ(pManager->SendTo(Bytes(szData), 6, kSendGroup, 18405, c.pGroup, c.uMsg), c.nResult);
    std::multiset<uint32_t> sources;
    // Reads as many datagrams as expected, then drains the rest, so any extra copy shows up as a
    // mismatch in the multiset.
    for (size_t i = 0; i < c.sources.size(); ++i) {
      std::optional<PeerDatagram> d = listener.Receive(2000);
      ASSERT_TRUE(d.has_value());
      EXPECT_EQ(d->szData, szData);
      EXPECT_EQ(d->usPort, 18405) << "sent from the group's port";
      sources.insert(d->dwAddress);
    }
    for (const PeerDatagram& d : listener.Drain()) sources.insert(d.dwAddress);
    EXPECT_EQ(sources, c.sources);
  }
}

TEST_F(SocketManagerTest, GroupDatagramReachesTheReceiverThroughEachInterfaceSocket) {
  SocketGroup* pGroup = pManager->RegisterSocket(kGroup, 18406, true, &receiver);
  SocketGroup* pMedia = pManager->RegisterSocket(kGroup, 18407, false, &receiver);
  ASSERT_TRUE(pGroup && pMedia);
  CPeerSocket camera(Ip(127, 0, 0, 50), 18408);
  ASSERT_TRUE(camera.Send("answer", kGroup, 18406));
  // A media datagram: a whole frame in one segment (kind 0, sequence 1, offset 0).
  ASSERT_TRUE(camera.Send(std::string("\0\0\0\1\0\0\0\0frame", 13), kGroup, 18407));
  WaitAndSwitchToSocketPath(pGroup, 3);
  WaitAndSwitchToSocketPath(pMedia, 3);

  // All three addresses are on lo, so each interface's socket hears the group once.
  ASSERT_EQ(receiver.received.size(), 6u);
  std::set<UINT> messages;
  for (const ReceivedDatagram& r : receiver.received) {
    EXPECT_EQ(r.szData, r.pGroup == pGroup ? "answer" : "frame");
    EXPECT_EQ(r.dwAddress, Ip(127, 0, 0, 50));
    EXPECT_EQ(r.usPort, 18408);
    messages.insert(r.uMsg);
  }
  // Six received and six distinct numbers mean every socket of both groups delivered exactly one
  // datagram.
  EXPECT_EQ(messages, (std::set<UINT>{0x8000, 0x8001, 0x8002, 0x8003, 0x8004, 0x8005}));
}

TEST_F(SocketManagerTest, UnknownMessageNumberIsNotRead) {
  SocketGroup* pGroup = pManager->RegisterSocket(0, 18409, true, &receiver);
  ASSERT_NE(pGroup, nullptr);
  // With capture feeds on, the socket holds the datagram until the receive-path delay passes, so
  // it is still unread when the messages below are sent by hand.
  pGroup->pSockets[0]->SetCaptureFeeds(true);  // so the datagram waits in the socket
  CPeerSocket camera(Ip(127, 0, 0, 50), 18410);
  ASSERT_TRUE(camera.Send("answer", Ip(127, 0, 0, 1), 18409));
  // The socket took its first notification and waits for the receive-path delay with the datagram.
  ASSERT_TRUE(
      loop.RunUntil([&] { return pGroup->pSockets[0]->GetReceiveState() == CSocketUdp::RECV_SOCKET; }, 5000));
  // The only group here owns 0x8000 to 0x8002, so 0x8003 belongs to no socket and nothing is read;
  // 0x8000 then reads the waiting datagram.
  loop.SendMessage(pManager->GetWindow(), 0x8003, 0, FD_READ);
  EXPECT_TRUE(receiver.received.empty());
  loop.SendMessage(pManager->GetWindow(), 0x8000, 0, FD_READ);
  ASSERT_EQ(receiver.received.size(), 1u);
  EXPECT_EQ(receiver.received[0].uMsg, 0x8000u);
}

TEST_F(SocketManagerTest, ReceiverExceptionIsCaughtAndReadingGoesOn) {
  SocketGroup* pGroup = pManager->RegisterSocket(0, 18411, true, &receiver);
  ASSERT_NE(pGroup, nullptr);
  // The handler throws only for "bad"; the second datagram arriving shows the manager kept reading
  // after the exception.
  receiver.onReceive = [](const ReceivedDatagram& r) {
    if (r.szData == "bad") throw std::runtime_error("handler failed");
  };
  CPeerSocket camera(Ip(127, 0, 0, 50), 18412);
  ASSERT_TRUE(camera.Send("bad", Ip(127, 0, 0, 1), 18411));
  WaitAndSwitchToSocketPath(pGroup, 1);
  ASSERT_TRUE(camera.Send("good", Ip(127, 0, 0, 1), 18411));
  ASSERT_TRUE(loop.RunUntil([&] { return receiver.received.size() == 2; }, 5000));
  EXPECT_EQ(receiver.received[1].szData, "good");
}
