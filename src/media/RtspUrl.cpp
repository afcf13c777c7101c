/*
 * Builds a camera's live stream URL from the endpoint's address and port, the stream name and the
 * codec text of that stream's reported format.
 */
#include "media/RtspUrl.h"

#include <cstdio>

#include "log/DebugLog.h"
#include "net/IpText.h"

const char* RtspCodecText(uint32_t dwVideoFormat) {
  switch (dwVideoFormat) {
    case 0:
    case 1:
      return "h264";
    case 2:
      return "h265";
    default:
      return "";
  }
}

RtspAddress BuildRtspUrl(const DeviceInfo& device, const RtspEndpoint& endpoint,
                         const std::string& szStreamName) {
  RtspAddress address;
  address.szAddress = DottedIp(endpoint.dwIP);
  const RtspReport& rtsp = device.stRtspReport;
  const bool bMain = szStreamName == RTSP_MAIN_STREAM;
  address.szStream = szStreamName;
  address.szCodecText = RtspCodecText(bMain ? rtsp.byMainVideoFormat : rtsp.bySubVideoFormat);
  // With stream sub. on port 554 and sub format 2, the URL ends in :554/sub.h265. A main-channel
  // camera gives :554/main.h264 whatever stream was asked for.
  if (device.stVideoReport.bMainChannel) {
    address.szCodecText = "h264";
    address.szStream = RTSP_MAIN_STREAM;
  }
  const uint16_t usPort = endpoint.usPort;
  address.szUrl = "rtsp://" + address.szAddress + ":" + std::to_string(usPort) + "/" + address.szStream +
                  address.szCodecText;
  TraceOut(0, "  [%s] \n%s-%d-%s-%s\n", address.szUrl.c_str(), address.szAddress.c_str(), usPort,
           address.szStream.c_str(), address.szCodecText.c_str());
  return address;
}
