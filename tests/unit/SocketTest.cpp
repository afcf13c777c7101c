#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "lang/LanguageTable.h"
#include "log/Exceptions.h"
#include "net/SocketUdp.h"
#include "platform/VirtualEventLoop.h"

namespace {

constexpr UINT kMsg = 0x8000;

// The window a mode-3 socket hands its notifications to; reads the socket on each one.
class COwnerWindow final : public IMessageTarget {
 public:
  // Ignores anything but read notifications on kMsg and reads until ReceiveFrom returns 0 or less,
  // so each notification empties whatever waits. wParam is kept so tests can tell a captured
  // notification (0) from a socket one (its descriptor).
  LRESULT OnMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    if (uMsg != kMsg || lParam != FD_READ) return 0;
    notifications.push_back(wParam);
    uint8_t buffer[2560];
    uint32_t dwIp = 0;
    uint16_t usPort = 0;
    for (int n; (n = pSocket->ReceiveFrom(buffer, sizeof buffer, &dwIp, &usPort)) > 0;)
      read.push_back({std::string(reinterpret_cast<char*>(buffer), size_t(n)), dwIp, usPort});
    return 0;
  }
  CSocketUdp* pSocket = nullptr;
  std::vector<WPARAM> notifications;
  std::vector<PeerDatagram> read;
};

std::vector<std::string> Texts(const std::vector<PeerDatagram>& datagrams) {
  std::vector<std::string> texts;
  for (const PeerDatagram& d : datagrams) texts.push_back(d.szData);
  return texts;
}

// A mode-3 socket on 127.0.0.1 with capture off; the test hands in "captured" datagrams itself and
// says so (SetCaptureFeeds) where the socket is to wait for them.
class ReceivePath : public ::testing::Test {
 protected:
  static constexpr uint16_t kPort = 18201;

  void SetUp() override {
    REQUIRE_NETNS();
    pSocket = std::make_unique<CSocketUdp>(loop);
    owner.pSocket = pSocket.get();
    pSocket->SetMode(CSocketBase::MODE_AUTO);
    pSocket->SetNotify(loop.CreateWindow(&owner), kMsg);
    ASSERT_EQ(pSocket->Open(Ip(127, 0, 0, 1), kPort), 1);
    pPeer = std::make_unique<CPeerSocket>(Ip(127, 0, 0, 20), 4000);
    ASSERT_TRUE(pPeer->IsBound());
  }
  void SendOwn(const std::string& szData) { ASSERT_TRUE(pPeer->Send(szData, Ip(127, 0, 0, 1), kPort)); }
  void QueueCaptured(const std::string& szData) {
    pSocket->QueueCapturedPacket(reinterpret_cast<const uint8_t*>(szData.data()), int(szData.size()),
                                 htonl(Ip(127, 0, 0, 20)), htons(4000));
  }

  CNetSettingsScope settings{{Ip(127, 0, 0, 1)}, false};
  CVirtualEventLoop loop;
  COwnerWindow owner;
  std::unique_ptr<CSocketUdp> pSocket;
  std::unique_ptr<CPeerSocket> pPeer;
};

}  // namespace

TEST_F(ReceivePath, CapturedDatagramSwitchesToCaptureQueue) {
  EXPECT_EQ(pSocket->GetReceiveState(), CSocketUdp::RECV_UNDECIDED);
  QueueCaptured("captured");
  loop.RunPending();
  EXPECT_EQ(pSocket->GetReceiveState(), CSocketUdp::RECV_CAPTURE);
  // The notification for a captured datagram carries 0 in wParam rather than a socket descriptor.
  ASSERT_EQ(owner.notifications, std::vector<WPARAM>{0});
  ASSERT_EQ(owner.read.size(), 1u);
  EXPECT_EQ(owner.read[0].szData, "captured");
  EXPECT_EQ(owner.read[0].dwAddress, Ip(127, 0, 0, 20));
  EXPECT_EQ(owner.read[0].usPort, 4000);

  // From now on only the capture queue is read.
  SendOwn("own");
  QueueCaptured("captured again");
  loop.RunPending();
  // "own" is absent: it went to the socket, which is no longer read after the switch.
  EXPECT_EQ(Texts(owner.read), (std::vector<std::string>{"captured", "captured again"}));
}

TEST_F(ReceivePath, WithoutACaptureReceiverTheFirstDatagramIsReadAtOnce) {
  SendOwn("first");
  // No time passes on the loop's clock: the socket does not wait for a captured copy.
  ASSERT_TRUE(loop.RunUntil([&] { return owner.read.size() == 1; }, 5000));
  // A notification from the socket itself carries its descriptor in wParam.
  EXPECT_EQ(owner.notifications, std::vector<WPARAM>{WPARAM(pSocket->GetSocket())});
  EXPECT_EQ(pSocket->GetReceiveState(), CSocketUdp::RECV_SOCKET);
  SendOwn("second");
  ASSERT_TRUE(loop.RunUntil([&] { return owner.read.size() == 2; }, 5000));
  EXPECT_EQ(Texts(owner.read), (std::vector<std::string>{"first", "second"}));
}

TEST_F(ReceivePath, OwnDatagramIsReadDirectlyAfterTheDelayUntilACapturedOneArrives) {
  pSocket->SetCaptureFeeds(true);
  SendOwn("first");
  // The socket has taken its first notification, and the loop clock must now move through the full
  // delay before the owner hears of it.
  ASSERT_TRUE(loop.RunUntil([&] { return pSocket->GetReceiveState() == CSocketUdp::RECV_SOCKET; }, 5000));
  // One millisecond short of kReceivePathDelay_ms nothing is delivered, and the last millisecond
  // releases it, so the delay is exact.
  loop.Advance(CSocketUdp::kReceivePathDelay_ms - 1);
  EXPECT_TRUE(owner.notifications.empty()) << "the datagram waits in the socket";
  loop.Advance(1);
  ASSERT_EQ(owner.notifications, std::vector<WPARAM>{WPARAM(pSocket->GetSocket())});
  EXPECT_EQ(Texts(owner.read), std::vector<std::string>{"first"});
  EXPECT_EQ(owner.read[0].dwAddress, Ip(127, 0, 0, 20));

  // Readiness now reaches the owner directly, without a delay.
  SendOwn("second");
  ASSERT_TRUE(loop.RunUntil([&] { return owner.read.size() == 2; }, 5000));

  // A captured datagram still switches the socket to the capture queue.
  QueueCaptured("captured");
  loop.RunPending();
  EXPECT_EQ(pSocket->GetReceiveState(), CSocketUdp::RECV_CAPTURE);
  // The newest notification is the captured one with wParam 0; "ignored" reaches the socket after
  // the switch and is never read.
  EXPECT_EQ(owner.notifications.back(), 0u);
  SendOwn("ignored");
  QueueCaptured("captured again");
  loop.RunPending();
  EXPECT_EQ(Texts(owner.read), (std::vector<std::string>{"first", "second", "captured", "captured again"}));
}

TEST(SocketUdp, BindFailureThrowsTheTextWithThePort) {
  REQUIRE_NETNS();
  CNetSettingsScope settings({Ip(127, 0, 0, 1)}, false);
  // Loads language table 9 so the thrown message has a text in which to find the port.
  GetLanguageTable().LoadLanguage(9);
  CVirtualEventLoop loop;
  CSocketUdp first(loop);
  CSocketUdp second(loop);
  ASSERT_EQ(first.Open(Ip(127, 0, 0, 1), 18202), 1);
  try {
    second.Open(Ip(127, 0, 0, 1), 18202);
    FAIL() << "no exception";
  } catch (const CExceptionBase& e) {
    EXPECT_NE(e.Message().find(u"18202"), std::u16string::npos);
  }
  // A value below zero from GetSocket means no descriptor is held.
  EXPECT_LT(second.GetSocket(), 0) << "the failed socket is closed";
}

TEST(SocketUdp, ReceiveBufferIsRaisedTo4MiB) {
  REQUIRE_NETNS();
  CNetSettingsScope settings({Ip(127, 0, 0, 1)}, false);
  CVirtualEventLoop loop;
  CSocketUdp socket(loop);
  ASSERT_EQ(socket.Open(Ip(127, 0, 0, 1), 18203), 1);
  // The kernel grants at most net.core.rmem_max without privilege and reports twice the size.
  int nMax = 0;
  // rmem_max caps the granted size, so the expected minimum is twice the smaller of
  // kReceiveBufferBytes and the cap; for example, a 212992 cap gives at least 425984.
  std::ifstream("/proc/sys/net/core/rmem_max") >> nMax;
  ASSERT_GT(nMax, 0);
  EXPECT_GE(socket.GetReceiveBufferSize(), 2 * std::min(CSocketUdp::kReceiveBufferBytes, nMax));
}

TEST(SocketUdp, SendInterfaceByLocalIndex) {
  REQUIRE_NETNS();
  CNetSettingsScope settings({Ip(127, 0, 0, 1), Ip(127, 0, 0, 2)}, false);
  CVirtualEventLoop loop;
  CSocketUdp socket(loop);
  ASSERT_EQ(socket.Open(Ip(127, 0, 0, 2), 0), 1);
  // Index 1 names the second of the two local addresses, and index 2 is past both, which gives -1.
  EXPECT_EQ(socket.SetSendInterface(1), 1);
  EXPECT_EQ(socket.SetSendInterface(2), -1);

  // The group datagram leaves with the interface's address as its source.
  CPeerSocket listener(Ip(236, 5, 7, 22), 18204);
  ASSERT_TRUE(listener.JoinGroup(Ip(236, 5, 7, 22), Ip(127, 0, 0, 1)));
  const uint8_t byData[] = {1, 2, 3};
  EXPECT_EQ(socket.SendTo(byData, 3, Ip(236, 5, 7, 22), 18204), 3);
  std::optional<PeerDatagram> d = listener.Receive(2000);
  ASSERT_TRUE(d.has_value());
  EXPECT_EQ(d->dwAddress, Ip(127, 0, 0, 2));
}

TEST(SocketUdp, MulticastJoin) {
  REQUIRE_NETNS();
  CNetSettingsScope settings({Ip(127, 0, 0, 1)}, false);
  struct Case {
    uint32_t dwInterfaceIp;
    int nResult;
  };
  // An address no interface has: the join fails, the socket stays bound.
  const Case cases[] = {{Ip(127, 0, 0, 1), 1}, {Ip(10, 99, 0, 1), 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dwInterfaceIp);
    CVirtualEventLoop loop;
    CSocketUdp socket(loop);
    EXPECT_EQ(socket.OpenMulticast(Ip(236, 5, 7, 23), 18205, c.dwInterfaceIp), c.nResult);
    EXPECT_EQ(socket.IsJoined(), c.nResult == 1);
    EXPECT_EQ(socket.GetLocalIp(), c.dwInterfaceIp);
    EXPECT_GE(socket.GetSocket(), 0);

    // Port 0 lets the sender take any free port.
    CPeerSocket sender(Ip(127, 0, 0, 20), 0);
    ASSERT_TRUE(sender.Send("group", Ip(236, 5, 7, 23), 18205));
    uint8_t buffer[64];
    uint32_t dwIp = 0;
    uint16_t usPort = 0;
    int n = -1;
    // Only a joined socket receives the group datagram; the unjoined one is read once, without
    // waiting, and finds nothing.
    if (c.nResult == 1) {
      ASSERT_TRUE(
          loop.RunUntil([&] { return (n = socket.ReceiveFrom(buffer, 64, &dwIp, &usPort)) > 0; }, 2000));
      EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer), size_t(n)), "group");
    } else {
      EXPECT_LE(socket.ReceiveFrom(buffer, 64, &dwIp, &usPort), 0);
    }
  }
}
