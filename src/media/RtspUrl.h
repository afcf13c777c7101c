#pragma once
// The address of a camera's live RTSP stream.
#include <string>

#include "device/DeviceInfo.h"
#include "device/RtspEndpoint.h"

constexpr const char* RTSP_MAIN_STREAM = "main.";
constexpr const char* RTSP_SUB_STREAM = "sub.";

struct RtspAddress {
  std::string szUrl;        // rtsp://address:port/stream name and codec text
  std::string szAddress;    // dotted address
  std::string szStream;     // the stream name actually used
  std::string szCodecText;  // "h264", "h265" or empty
};

// Codec text of a stream's video format: "h264" for 0 and 1, "h265" for 2, empty otherwise.
const char* RtspCodecText(uint32_t dwVideoFormat);

// The stream name chooses the main stream's format for "main." and the sub stream's otherwise;
// the camera's main-channel flag forces "main." in H.264. Address and port are the endpoint's
// (KnownRtspEndpoint: a channel's are its recorder's).
RtspAddress BuildRtspUrl(const DeviceInfo& device, const RtspEndpoint& endpoint,
                         const std::string& szStreamName);
