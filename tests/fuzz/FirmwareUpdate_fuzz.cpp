// The firmware update's answers: two cameras being updated from a 5000-byte image, the offline
// engine's write request answers, block acknowledgements and write reports in any order and length,
// with time passing for the retry timers and the no-progress limit. Flags of a datagram: bit 0 lets
// a second of time pass after it.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "FuzzInput.h"
#include "device/DeviceManager.h"
#include "device/NotifyIds.h"
#include "device/NotifyManager.h"
#include "device/WindowsManage.h"
#include "firmware/FirmwareUpdate.h"
#include "net/SocketManager.h"
#include "platform/VirtualEventLoop.h"
#include "protocol/EngCmd.h"
#include "protocol/EngCmdEvents.h"
#include "protocol/EngOffCmd.h"
#include "protocol/MSCmd.h"
#include "protocol/OffCmdCameras.h"

namespace {
class CIgnoreNotifications final : public INotifySink {
 public:
  void NotifySink(uint32_t, void*) override {}
};

// The image lives in memory; its /proc path opens it like a file.
const std::string& ImagePath() {
  static const std::string szPath = [] {
    const int hImage = memfd_create("firmware-image", 0);
    std::vector<uint8_t> bytes(5000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = uint8_t(i);
    if (hImage < 0 || write(hImage, bytes.data(), bytes.size()) != ssize_t(bytes.size()))
      return std::string();
    return "/proc/self/fd/" + std::to_string(hImage);
  }();
  return szPath;
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  fuzz::FormatLogLinesOnly();
  CVirtualEventLoop loop;
  CSocketManager sockets(loop);
  CEngCmd engCmd(loop, sockets, false);
  COffCmdCameraList offCameras(engCmd.Cameras());
  CEngOffCmd engOffCmd(loop, sockets, offCameras);
  CMSCmd msCmd(loop, engCmd);
  CWindowsManage windows(loop);
  CNotifyManager notify;
  CIgnoreNotifications listener;
  for (uint32_t dwNotifyID : ALL_NOTIFY_IDS) notify.RegisterNotify(dwNotifyID, &listener);
  CDeviceManager manager(loop, windows, engCmd, engOffCmd, msCmd, notify, nullptr);
  uint32_t dwId = 1;
  for (const char* pszSerial : {"FW-CAM-A", "FW-CAM-B"}) {
    CameraItem item;
    item.dwDVIPID = dwId++;
    std::strncpy(item.szSerial, pszSerial, sizeof item.szSerial);
    item.bAnsweredByUnicast = 1;
    item.dwLastUnicastTick = loop.GetTickCount();
    engCmd.NotifyEvent<EVT_DISCOVERY>(item.dwDVIPID, item);
  }

  CFirmwareUpdate update(loop, manager, engOffCmd, nullptr);
  update.SetImagePath(ImagePath());
  update.Open();
  update.MoveAllToUpdate({});
  update.Update();
  fuzz::ForEachDatagram(pData, nSize, [&](uint8_t byFlags, std::span<const uint8_t> datagram) {
    engOffCmd.DispatchDatagram(datagram, 0x7F000014, CEngOffCmd::UNICAST_PORT);
    if (byFlags & 1) loop.Advance(1000);
  });
  update.Update();  // again, for the cameras that did not finish
  return 0;
}
