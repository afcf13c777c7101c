// Two local interfaces on two LANs (scripts/netns-run.sh --topology twolan): each interface's socket
// hears only its own LAN's group datagrams, and a group send leaves through every interface.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "net/SocketManager.h"
#include "platform/VirtualEventLoop.h"

namespace {

// Each PC address shares a LAN with one camera namespace: cam1 on 192.168.10, cam2 on 192.168.20.
constexpr uint32_t kPc0 = Ip(192, 168, 10, 2);
constexpr uint32_t kPc1 = Ip(192, 168, 20, 2);
constexpr uint32_t kCam1 = Ip(192, 168, 10, 50);
constexpr uint32_t kCam2 = Ip(192, 168, 20, 50);
constexpr uint32_t kListenGroup = Ip(236, 5, 7, 23);
constexpr uint32_t kSendGroup = Ip(236, 5, 7, 22);

// Parameter: capture receiver on (frames from the adapters) or off (the sockets alone).
class TwoLan : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    REQUIRE_NETNS();
    // Skips rather than fails when the two-LAN topology is missing, since both PC addresses must
    // be local.
    if (!IsLocalAddress(kPc0) || !IsLocalAddress(kPc1))
      GTEST_SKIP() << "needs scripts/netns-run.sh --topology twolan";
    // The settings are made after the skip check, and their capture flag is the test parameter.
    pSettings = std::make_unique<CNetSettingsScope>(std::vector<uint32_t>{kPc0, kPc1}, GetParam());
    pManager = std::make_unique<CSocketManager>(loop);
  }
  // A socket inside a camera namespace.
  static std::unique_ptr<CPeerSocket> CameraSocket(const char* pszNetns, uint32_t dwBindIp, uint16_t usPort) {
    auto pSocket = std::make_unique<CPeerSocket>(OpenSocketInNetns(pszNetns), dwBindIp, usPort);
    // A socket that could not bind gives nullptr, which the tests turn into a failure with a
    // message.
    return pSocket->IsBound() ? std::move(pSocket) : nullptr;
  }

  std::unique_ptr<CNetSettingsScope> pSettings;
  CVirtualEventLoop loop;
  CRecordingReceiver receiver;
  std::unique_ptr<CSocketManager> pManager;
};

}  // namespace

TEST_P(TwoLan, EachInterfaceSocketHearsOnlyItsLan) {
  constexpr uint16_t kPort = 18601;
  SocketGroup* pGroup = pManager->RegisterSocket(kListenGroup, kPort, true, &receiver);
  ASSERT_NE(pGroup, nullptr);
  ASSERT_EQ(pGroup->pSockets.size(), 2u);
  // With capture on, the test needs libpcap to have opened the adapters; otherwise it skips.
  if (GetParam() && !IsPacketCaptureListening()) GTEST_SKIP() << "libpcap cannot open the adapters here";

  auto pCam1 = CameraSocket("cam1", kCam1, 18602);
  auto pCam2 = CameraSocket("cam2", kCam2, 18602);
  ASSERT_TRUE(pCam1 && pCam2) << "cannot open sockets in cam1/cam2";
  ASSERT_TRUE(pCam1->Send("from lan 1", kListenGroup, kPort));
  ASSERT_TRUE(pCam2->Send("from lan 2", kListenGroup, kPort));

  if (GetParam()) {
    // Through the capture receiver: no receive-path delay.
    ASSERT_TRUE(loop.RunUntil([&] { return receiver.received.size() >= 2; }, 5000));
  } else {
    ASSERT_TRUE(loop.RunUntil(
        [&] {
          return pGroup->pSockets[0]->GetReceiveState() == CSocketUdp::RECV_SOCKET &&
                 pGroup->pSockets[1]->GetReceiveState() == CSocketUdp::RECV_SOCKET;
        },
        5000));
    // Without capture, each socket waits the receive-path delay after its first notification
    // before reading. Advancing the loop clock by that delay releases both datagrams, and
    // RunPending delivers them.
    loop.Advance(CSocketUdp::kReceivePathDelay_ms);
  }
  loop.RunPending();
  ASSERT_EQ(receiver.received.size(), 2u);
  for (const ReceivedDatagram& r : receiver.received) {
    const bool bLan1 = r.uMsg == pGroup->uBaseMsg;
    EXPECT_EQ(r.szData, bLan1 ? "from lan 1" : "from lan 2");
    EXPECT_EQ(r.dwAddress, bLan1 ? kCam1 : kCam2);
    EXPECT_EQ(r.usPort, 18602);
    EXPECT_EQ(pManager->GetListenIp(r.uMsg), bLan1 ? kPc0 : kPc1);
  }
  // Two different numbers mean each datagram was heard by one socket only, not by both.
  EXPECT_NE(receiver.received[0].uMsg, receiver.received[1].uMsg);
}

TEST_P(TwoLan, GroupSendLeavesThroughEachInterface) {
  constexpr uint16_t kPort = 18603;
  SocketGroup* pGroup = pManager->RegisterSocket(kListenGroup, kPort, true, &receiver);
  ASSERT_NE(pGroup, nullptr);
  auto pCam1 = CameraSocket("cam1", kSendGroup, kPort);
  auto pCam2 = CameraSocket("cam2", kSendGroup, kPort);
  ASSERT_TRUE(pCam1 && pCam2) << "cannot open sockets in cam1/cam2";
  ASSERT_TRUE(pCam1->JoinGroup(kSendGroup, kCam1));
  ASSERT_TRUE(pCam2->JoinGroup(kSendGroup, kCam2));

  const std::string szData = "search";
  // Message number 0 with the group sends through each of the group's sockets and returns the byte
  // count, 6.
  EXPECT_EQ(pManager->SendTo(reinterpret_cast<const uint8_t*>(szData.data()), int(szData.size()), kSendGroup,
                             kPort, pGroup, 0),
            int(szData.size()));
  struct Expect {
    CPeerSocket* pCamera;
    uint32_t dwSource;
  };
  // Each camera must get exactly one copy with its own LAN's PC address as source, showing each
  // send left through its own interface.
  for (const Expect& e : {Expect{pCam1.get(), kPc0}, Expect{pCam2.get(), kPc1}}) {
    SCOPED_TRACE(e.dwSource);
    std::optional<PeerDatagram> d = e.pCamera->Receive(2000);
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->szData, szData);
    EXPECT_EQ(d->dwAddress, e.dwSource);
    EXPECT_EQ(d->usPort, kPort);
    EXPECT_TRUE(e.pCamera->Drain().empty()) << "once per LAN";
  }
}

INSTANTIATE_TEST_SUITE_P(Capture, TwoLan, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& param) {
                           return param.param ? "CaptureOn" : "CaptureOff";
                         });
