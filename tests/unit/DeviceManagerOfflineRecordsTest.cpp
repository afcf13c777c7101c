// Offline answers reach the devices as records the offline engine keeps: a device points at its
// record for as long as it lives, whatever later answers and serial numbers bring.
#include "DeviceManagerTestSupport.h"
#include "EngOffCmdTestSupport.h"

using namespace dmtest;

namespace {
constexpr uint32_t CAMERA_A = 0x44332211;
constexpr uint32_t CAMERA_B = 0x88776655;

std::string OfflinePacket(uint8_t byCode, const offtest::Bytes& body) {
  const offtest::Bytes packet =
      offtest::Wire().U8s({0x80, byCode}).U16(0).U16(uint16_t(16 + body.size())).Fill(0, 10).Raw(body).b;
  return {packet.begin(), packet.end()};
}
}  // namespace

TEST_F(DeviceManagerTest, WifiRecordOfADeviceStaysValidWhenALongerAnswerComesAfterASerialChange) {
  // Without capture the offline engine's socket reads itself from 5 s after its first datagram.
  m_camera.Send("warm-up", LOCAL_IP, CEngOffCmd::UNICAST_PORT);
  m_loop.RunUntil([] { return false; }, 100);
  m_loop.Advance(5000);
  m_loop.RunUntil([] { return false; }, 50);
  Start();
  auto discover = [&](uint32_t dwId, const char* pszSerial) {
    m_camera.Send(Datagram(0x81, dwId, DiscoveryBody("Cam", pszSerial, 0x02)), LOCAL_IP,
                  CEngCmd::PLAIN_UNICAST_PORT);
    m_loop.RunUntil(
        [&] {
          const DeviceInfo* p = Manager().GetDevice(dwId, CAMERA_MASK_TOP_LEVEL);
          return p != nullptr && std::strncmp(p->szSerial, pszSerial, 20) == 0;
        },
        2000);
    return Manager().GetDevice(dwId, CAMERA_MASK_TOP_LEVEL);
  };
  auto wifiAnswer = [&](size_t nPad) {
    m_camera.Send(OfflinePacket(0xa9, offtest::WifiAnswer("SER-S", false, true, {}, nPad)), LOCAL_IP,
                  CEngOffCmd::UNICAST_PORT);
  };

  // A and B answer discovery with serial S; the Wi-Fi answer for S reaches both.
  DeviceInfo* pA = discover(CAMERA_A, "SER-S");
  DeviceInfo* pB = discover(CAMERA_B, "SER-S");
  ASSERT_NE(pA, nullptr);
  ASSERT_NE(pB, nullptr);
  wifiAnswer(0);
  ASSERT_TRUE(m_loop.RunUntil([&] { return pA->pWifiInfo != nullptr; }, 2000));
  const WifiInfo* pKept = pA->pWifiInfo;

  // A now answers with serial T; a one-byte-longer answer for S comes.
  ASSERT_EQ(discover(CAMERA_A, "SER-T"), pA);
  wifiAnswer(1);
  const size_t nLongerAnswer = offtest::WifiAnswer("SER-S", false, true, {}, 1).size();
  ASSERT_TRUE(m_loop.RunUntil(
      [&] {
        const WifiInfo* p = m_engOffCmd.FindWifiInfo("SER-S");
        return p != nullptr && p->dwSize == nLongerAnswer + 64;
      },
      2000));

  EXPECT_EQ(m_engOffCmd.FindWifiInfo("SER-S"), pKept);
  EXPECT_EQ(pA->pWifiInfo, pKept);
  EXPECT_EQ(pB->pWifiInfo, pKept);
  EXPECT_STREQ(pA->pWifiInfo->szSerial, "SER-S");  // read through the device's pointer
}
