// The live stream's address from the camera record and the chosen stream name.
#include <gtest/gtest.h>

#include "media/RtspUrl.h"

namespace {

struct UrlCase {
  uint8_t byMainFormat, bySubFormat, bMainChannel;
  const char* pszStream;
  uint16_t usPort;
  const char* pszUrl;
};

}  // namespace

class RtspUrl : public ::testing::TestWithParam<UrlCase> {};

TEST_P(RtspUrl, BuildsTheAddress) {
  const UrlCase& c = GetParam();
  DeviceInfo device;
  device.dwIP = 0xC0A80A33;  // the stream's address is the endpoint's (a recorder's for a channel)
  device.stRtspReport.byMainVideoFormat = c.byMainFormat;
  device.stRtspReport.bySubVideoFormat = c.bySubFormat;
  device.stVideoReport.bMainChannel = c.bMainChannel;
  const RtspAddress address =
      BuildRtspUrl(device, RtspEndpoint{0xC0A80A32, c.usPort}, c.pszStream);  // 192.168.10.50
  EXPECT_EQ(address.szUrl, c.pszUrl);
  EXPECT_EQ(address.szAddress, "192.168.10.50");
}

INSTANTIATE_TEST_SUITE_P(
    Table, RtspUrl,
    ::testing::Values(UrlCase{0, 2, 0, "main.", 554, "rtsp://192.168.10.50:554/main.h264"},
                      UrlCase{1, 2, 0, "main.", 554, "rtsp://192.168.10.50:554/main.h264"},
                      UrlCase{2, 0, 0, "main.", 554, "rtsp://192.168.10.50:554/main.h265"},
                      UrlCase{3, 0, 0, "main.", 8554, "rtsp://192.168.10.50:8554/main."},
                      UrlCase{0, 2, 0, "sub.", 554, "rtsp://192.168.10.50:554/sub.h265"},
                      UrlCase{2, 1, 0, "sub.", 6002, "rtsp://192.168.10.50:6002/sub.h264"},
                      UrlCase{0, 7, 0, "sub.", 554, "rtsp://192.168.10.50:554/sub."},
                      // The main-channel flag forces the main stream in H.264, whatever was chosen.
                      UrlCase{2, 2, 1, "sub.", 554, "rtsp://192.168.10.50:554/main.h264"},
                      UrlCase{3, 3, 1, "main.", 554, "rtsp://192.168.10.50:554/main.h264"}));
