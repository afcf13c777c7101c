// What the camera information pane shows: the id text, the model name from the camera-type table,
// the firmware edition and the encoding of the shown stream, each only once its answer is in; a
// recorder's channel shows its recorder's model and firmware.
#include <gtest/gtest.h>

#include <cstring>

#include "DeviceManagerTestSupport.h"
#include "config/ConfigCameraType.h"
#include "device/CamInfoValues.h"

namespace dmtest {
namespace {
class CamInfoValuesTest : public DeviceManagerTest {
 protected:
  ConfigCameraType m_types{VELMORA_SOURCE_DIR "/resources"};
};

void Answered(DeviceInfo& device, uint32_t dwType, uint32_t dwSubType, const char* szVersion) {
  device.stCapabilityInfo.dwCameraType = dwType;
  device.stCapabilityInfo.dwCameraSubType = dwSubType;
  device.stQueryDone.bCmdGetSensorCap = 1;
  device.SetVersion(szVersion, std::strlen(szVersion));
  device.stQueryDone.bCmdGetVersion = 1;
}

TEST_F(CamInfoValuesTest, ValuesAppearWithTheirAnswers) {
  Start();
  DeviceInfo* pDevice = Discover(Camera(0x11223344, u"Porch", "VM0012345", Now()));
  ASSERT_NE(pDevice, nullptr);
  std::string szStream = "main.";

  CamInfoValues values = ReadCamInfoValues(Manager(), m_types, *pDevice, szStream);
  EXPECT_EQ(values.szDeviceId, "VM0012345");
  EXPECT_EQ(values.szCameraType, u"");
  EXPECT_EQ(values.szVersion, u"");
  EXPECT_EQ(values.szEncoding, u"main.h264");

  Answered(*pDevice, 50, 1, "3.2.1.7");
  values = ReadCamInfoValues(Manager(), m_types, *pDevice, szStream);
  EXPECT_EQ(values.szCameraType, u"VM-HD100-WiFi");
  EXPECT_EQ(values.szVersion, u"3.2.1.7");
}

TEST_F(CamInfoValuesTest, EncodingFollowsTheShownStream) {
  Start();
  DeviceInfo* pDevice = Discover(Camera(0x11223344, u"Porch", "VM0012345", Now()));
  ASSERT_NE(pDevice, nullptr);
  pDevice->stRtspReport.byMainVideoFormat = 2;
  pDevice->stRtspReport.bySubVideoFormat = 1;
  struct Case {
    const char* szStream;
    bool bRtspAnswered;
    const char16_t* szEncoding;
    const char* szStreamAfter;
  };
  const Case cases[] = {
      {"main.", true, u"main.h265", "main."},
      {"sub.", true, u"sub.h264", "sub."},
      // No encoding report: H.264, and the stream name goes back to the main stream.
      {"sub.", false, u"main.h264", "main."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szStream);
    pDevice->stQueryDone.bCmdGetRtsp = c.bRtspAnswered ? 1 : 0;
    std::string szStream = c.szStream;
    EXPECT_EQ(ReadCamInfoValues(Manager(), m_types, *pDevice, szStream).szEncoding, c.szEncoding);
    EXPECT_EQ(szStream, c.szStreamAfter);
  }
}

TEST_F(CamInfoValuesTest, ChannelShowsItsRecordersModelAndFirmware) {
  Start();
  DeviceInfo* pRecorder = Discover(Recorder(0x0A000001, {0x0A000002}, Now()));
  ASSERT_NE(pRecorder, nullptr);
  ASSERT_EQ(pRecorder->vecChild.size(), 1u);
  Answered(*pRecorder, 30, 0, "9.9.1");
  std::string szStream = "main.";
  const CamInfoValues values = ReadCamInfoValues(Manager(), m_types, *pRecorder->vecChild[0], szStream);
  EXPECT_EQ(values.szCameraType, u"VM-D200");
  EXPECT_EQ(values.szVersion, u"9.9.1");
}
}  // namespace
}  // namespace dmtest
