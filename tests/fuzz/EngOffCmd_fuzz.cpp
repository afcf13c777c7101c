// The offline engine's answers, for cameras it knows by serial number (the unit tests' serials)
// and for others.
#include <cstdint>
#include <cstring>

#include "FuzzInput.h"
#include "net/SocketManager.h"
#include "platform/VirtualEventLoop.h"
#include "protocol/CameraList.h"
#include "protocol/EngOffCmd.h"
#include "protocol/OffCmdCameras.h"

namespace {
// Builds a directory of three cameras known by serial, numbered 1, 2 and 3 in list order, each
// marked as having answered by multicast.
CCameraList KnownCameras() {
  CCameraList cameras;
  uint32_t dwId = 1;
  for (const char* pszSerial : {"VLM-0042-CAM", "NET-0001", "IDLE-01"}) {
    CameraItem item;
    std::strncpy(item.szSerial, pszSerial, sizeof item.szSerial);
    item.dwDVIPID = dwId++;
    item.bAnsweredByMulticast = 1;
    cameras.Append(std::move(item));
  }
  return cameras;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  fuzz::FormatLogLinesOnly();
  CVirtualEventLoop loop;
  CSocketManager sockets(loop);
  const CCameraList cameras = KnownCameras();
  COffCmdCameraList directory(cameras);
  CEngOffCmd engine(loop, sockets, directory);
  // The flags byte is unused here: every datagram arrives from the same loopback address on the
  // unicast port.
  fuzz::ForEachDatagram(pData, nSize, [&](uint8_t, std::span<const uint8_t> datagram) {
    engine.DispatchDatagram(datagram, 0x7F000014, CEngOffCmd::UNICAST_PORT);
  });
  // After all answers, looks up the second address for two of the three known serials; "IDLE-01"
  // is not looked up.
  for (const char* pszSerial : {"VLM-0042-CAM", "NET-0001"})
    engine.SecondSearchAddress(pszSerial, 0x7F000014);
  return 0;
}
