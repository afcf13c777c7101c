#pragma once
// Where a camera serves its RTSP stream. A recorder's channels are reached through their recorder:
// a channel's address and stream port are the recorder's, unless the channel answered the port
// query itself (then both are its own). The stream port is known only once that port answer has
// arrived; a reported 0 means the RTSP default port.
#include <cstdint>
#include <optional>

#include "device/IDeviceManager.h"

constexpr uint16_t RTSP_DEFAULT_PORT = 554;

struct RtspEndpoint {
  uint32_t dwIP = 0;  // host order
  uint16_t usPort = 0;
  bool operator==(const RtspEndpoint&) const = default;
};

// The camera's RTSP address and port, or nothing while its port answer (or its recorder's) has not
// arrived.
std::optional<RtspEndpoint> KnownRtspEndpoint(const IDeviceManager& devices, const DeviceInfo& device);
