// The record-query engine sending through the real online engine: the envelope reaches the camera
// on its unicast port with the online header addressed to its id.
#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <cstring>
#include <optional>
#include <string>

#include "MSCmdTestSupport.h"
#include "NetTestSupport.h"
#include "ScratchDir.h"
#include "app/AppContext.h"
#include "protocol/EngCmd.h"

namespace {
constexpr uint32_t LOCAL_IP = Ip(127, 0, 0, 1);
constexpr uint32_t CAMERA_IP = Ip(127, 0, 0, 20);
constexpr uint32_t CAMERA_ID = 0x44332211;  // wire bytes 11 22 33 44

// A discovery answer by unicast (flag bit 1) from the camera, so that it is addressed by unicast.
std::string DiscoveryAnswer() {
  std::string body(104, '\0');
  std::memcpy(body.data(), "Porch", 5);
  std::memcpy(body.data() + 32, "SERIAL-0001", 11);
  body[52] = 0x02;
  body[101] = 80;
  const std::vector<uint8_t> head = Hex("90 81 0000 0078 0000 11223344 7F000001");
  return std::string(head.begin(), head.end()) + body;
}
}  // namespace

TEST(MSCmdOnlineTest, ReliableEnvelopeGoesToTheCameraThroughTheOnlineEngine) {
  REQUIRE_NETNS();
  const CScratchDir configDir;
  CVirtualEventLoop loop;
  {
    CAppContext app(loop);
    StartupOptions options;
    options.szConfigDir = configDir.Path().string();
    options.localIpFilter = {LOCAL_IP};
    options.bNoCapture = true;
    options.bSingleInstance = false;
    ASSERT_EQ(app.Start(options), StartupResult::Started);
    CPeerSocket camera(CAMERA_IP, CEngCmd::PLAIN_UNICAST_PORT);
    ASSERT_TRUE(camera.IsBound());
    ASSERT_TRUE(camera.Send(DiscoveryAnswer(), LOCAL_IP, CEngCmd::PLAIN_UNICAST_PORT));
    // Without capture a socket reads itself 5 s (virtual) after its first datagram.
    loop.RunUntil([] { return false; }, 100);
    loop.Advance(5000);
    ASSERT_TRUE(loop.RunUntil([&] { return app.EngCmd().FindItemById(CAMERA_ID, false) != nullptr; }, 2000));

    CMSCmd engine(loop, app.EngCmd());
    engine.SendGetRecDate(CAMERA_ID);
    std::optional<std::string> envelope;
    for (int i = 0; i < 50 && !envelope; ++i) {
      std::optional<PeerDatagram> d = camera.Receive(100);
      if (d && d->szData.size() > 1 && uint8_t(d->szData[1]) == 0x59) envelope = d->szData;
    }
    ASSERT_TRUE(envelope) << "no 0x59 envelope reached the camera";
    const std::vector<uint8_t> expected = Hex(
        "90 59 0000 0028 0000 7F000001 11223344  00000001  B0 21 0001 0001 0000 00000000 00000000 44332211");
    EXPECT_EQ(std::vector<uint8_t>(envelope->begin(), envelope->end()), expected);
  }
}
