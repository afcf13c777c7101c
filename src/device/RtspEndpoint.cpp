/*
 * Finds the device whose port answer gives a camera's RTSP endpoint, and builds the address and
 * port from it.
 */
#include "device/RtspEndpoint.h"

std::optional<RtspEndpoint> KnownRtspEndpoint(const IDeviceManager& devices, const DeviceInfo& device) {
  const DeviceInfo* pSource = &device;
  if (device.enCameraType == CHILD && !device.stQueryDone.bCmdGetCameraPort)
    pSource = devices.GetParentDevice(device.dwDVIPID);
  if (pSource == nullptr || !pSource->stQueryDone.bCmdGetCameraPort) return std::nullopt;
  const uint16_t usPort = pSource->stCameraPort.usStreamPort;
  // A reported port of 0 becomes 554.
  return RtspEndpoint{pSource->dwIP, usPort == 0 ? RTSP_DEFAULT_PORT : usPort};
}
