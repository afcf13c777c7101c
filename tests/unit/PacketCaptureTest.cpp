#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "NetTestSupport.h"
#include "net/CapturedFrame.h"
#include "net/SocketManager.h"
#include "platform/VirtualEventLoop.h"

namespace {

// Ethernet + IPv4 (nOptionWords of options) + UDP frame; udpLength overrides the UDP length field.
std::vector<uint8_t> Frame(const std::string& szPayload, int nOptionWords = 0, int nUdpLength = -1) {
  const size_t nIhl = size_t(20 + 4 * nOptionWords);
  std::vector<uint8_t> frame(14 + nIhl + 8, 0);
  frame[12] = 0x08;  // IPv4
  frame[14] = uint8_t(0x40 | (nIhl / 4));
  const uint8_t bySource[] = {192, 168, 10, 50};
  std::copy(std::begin(bySource), std::end(bySource), frame.begin() + 26);
  uint8_t* pUdp = frame.data() + 14 + nIhl;
  const uint16_t usLength = uint16_t(nUdpLength >= 0 ? nUdpLength : int(8 + szPayload.size()));
  const uint8_t byUdp[] = {
      0x1F, 0xA5, 0x1F, 0xA6, uint8_t(usLength >> 8), uint8_t(usLength)};  // 8101 -> 8102
  std::copy(std::begin(byUdp), std::end(byUdp), pUdp);
  frame.insert(frame.end(), szPayload.begin(), szPayload.end());
  return frame;
}

// The frame with the IPv4 flags and fragment offset word set.
std::vector<uint8_t> Fragment(std::vector<uint8_t> frame, uint16_t usFlagsOffset) {
  frame[14 + 6] = uint8_t(usFlagsOffset >> 8);
  frame[14 + 7] = uint8_t(usFlagsOffset);
  return frame;
}

}  // namespace

TEST(CapturedFrame, ReadsOnlyWhatWasCaptured) {
  const std::string sz1492(1492, 'x');
  const std::string sz1493(1493, 'x');
  struct Case {
    const char* pszName;
    std::vector<uint8_t> frame;
    size_t nCut;   // bytes missing from the capture
    int nPayload;  // -1: dropped
  };
  const Case cases[] = {
      {"plain", Frame("hello"), 0, 5},
      {"ip options", Frame("hello", 2), 0, 5},
      {"largest payload", Frame(sz1492), 0, 1492},
      {"udp length 1501", Frame(sz1493), 0, -1},
      {"empty payload", Frame(""), 0, 0},
      {"payload cut short", Frame("hello"), 1, -1},
      {"udp header cut", Frame(""), 1, -1},
      {"ip header cut", Frame(""), 9, -1},
      {"udp length below its header", Frame("hello", 0, 7), 0, -1},
      {"udp length beyond the frame", Frame("hello", 0, 14), 0, -1},
      {"ihl below 20 bytes", Frame("hello", -1), 0, -1},
      {"don't fragment", Fragment(Frame("hello"), 0x4000), 0, 5},
      {"first fragment, more follow", Fragment(Frame("hello"), 0x2000), 0, -1},
      {"later fragment, more follow", Fragment(Frame("hello"), 0x2000 | 185), 0, -1},
      {"last fragment", Fragment(Frame("hello"), 185), 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    std::optional<CapturedDatagram> d = ReadCapturedFrame(c.frame.data(), c.frame.size() - c.nCut);
    ASSERT_EQ(d.has_value(), c.nPayload >= 0);
    if (!d) continue;
    EXPECT_EQ(d->nLength, c.nPayload);
    EXPECT_EQ(d->pPayload, c.frame.data() + c.frame.size() - size_t(c.nPayload));
    EXPECT_EQ(d->usDestPort, 8102);
    EXPECT_EQ(ntohs(d->usSourcePortNet), 8101);
    EXPECT_EQ(ntohl(d->dwSourceNet), Ip(192, 168, 10, 50));
  }
}

TEST(PacketCapture, SwitchOffKeepsSocketsAlone) {
  REQUIRE_NETNS();
  CNetSettingsScope settings({Ip(127, 0, 0, 1)}, false);
  CVirtualEventLoop loop;
  CSocketManager manager(loop);
  ASSERT_NE(manager.RegisterSocket(0, 18501, true, nullptr), nullptr);
  EXPECT_FALSE(IsPacketCaptureListening());
}

// Capture on lo: a datagram from another host address reaches the socket through the capture
// queue; the computer's own datagrams (source = the adapter's address) are never captured.
TEST(PacketCapture, DatagramOnLoopbackIsQueuedForTheRegisteredPort) {
  REQUIRE_NETNS();
  constexpr uint16_t kPort = 18502;
  CNetSettingsScope settings({Ip(127, 0, 0, 1)}, true);
  CVirtualEventLoop loop;
  CSocketManager manager(loop);
  CRecordingReceiver receiver;
  SocketGroup* pGroup = manager.RegisterSocket(0, kPort, true, &receiver);
  ASSERT_NE(pGroup, nullptr);
  if (!IsPacketCaptureListening()) GTEST_SKIP() << "libpcap cannot open lo here (no capture permission)";

  CPeerSocket own(Ip(127, 0, 0, 1), 0);
  CPeerSocket camera(Ip(127, 0, 0, 20), 18503);
  ASSERT_TRUE(own.Send("own", Ip(127, 0, 0, 1), kPort));
  ASSERT_TRUE(camera.Send("camera", Ip(127, 0, 0, 1), kPort));
  // No virtual time passes, so the socket cannot read itself: what arrives came through capture,
  // in capture order, so an own datagram captured by mistake would come first.
  ASSERT_TRUE(loop.RunUntil([&] { return !receiver.received.empty(); }, 5000));
  EXPECT_EQ(pGroup->pSockets[0]->GetReceiveState(), CSocketUdp::RECV_CAPTURE);
  EXPECT_EQ(receiver.received[0].szData, "camera");
  EXPECT_EQ(receiver.received[0].dwAddress, Ip(127, 0, 0, 20));
  EXPECT_EQ(receiver.received[0].usPort, 18503);
  EXPECT_EQ(receiver.received[0].uMsg, 0x8000u);
  EXPECT_EQ(receiver.received.size(), 1u);
}
