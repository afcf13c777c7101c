// The three engines and the device manager together, wired as the application wires them: answers
// of the online and offline engines become device records, the query plan and the timers run.
// Flags of a datagram: bits 2-3 choose the online engine (0, 3), the offline engine (1) or a
// second of time passing (2); for the online engine bits 0 and 1 as in fuzz::DispatchOnline.
#include <cstdint>

#include "FuzzInput.h"
#include "device/DeviceManager.h"
#include "device/NotifyIds.h"
#include "device/NotifyManager.h"
#include "device/WindowsManage.h"
#include "net/SocketManager.h"
#include "platform/VirtualEventLoop.h"
#include "protocol/EngCmd.h"
#include "protocol/EngOffCmd.h"
#include "protocol/MSCmd.h"
#include "protocol/OffCmdCameras.h"

namespace {
// The windows of the program listen to every notification; raising one nobody registered is a
// programming error the hub reports.
class CIgnoreNotifications final : public INotifySink {
 public:
  void NotifySink(uint32_t, void*) override {}
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  fuzz::FormatLogLinesOnly();
  CVirtualEventLoop loop;
  CSocketManager sockets(loop);
  CEngCmd engCmd(loop, sockets, false);
  COffCmdCameraList offCameras(engCmd.Cameras());
  CEngOffCmd engOffCmd(loop, sockets, offCameras);
  CMSCmd msCmd(loop, engCmd);
  engCmd.SetRecordEnvelopeSink([&msCmd](const DatagramContext& ctx) { msCmd.OnEnvelope(ctx, ctx.byCode); });
  engCmd.SetSecondAddressLookup([&engOffCmd](const char* szSerial, uint32_t dwIp) {
    return engOffCmd.SecondSearchAddress(szSerial, dwIp);
  });
  CWindowsManage windows(loop);
  CNotifyManager notify;
  CIgnoreNotifications listener;
  for (uint32_t dwNotifyID : ALL_NOTIFY_IDS) notify.RegisterNotify(dwNotifyID, &listener);
  CDeviceManager manager(loop, windows, engCmd, engOffCmd, msCmd, notify, nullptr);
  manager.SearchDevices(10000);
  fuzz::ForEachDatagram(pData, nSize, [&](uint8_t byFlags, std::span<const uint8_t> datagram) {
    switch ((byFlags >> 2) & 3) {
      case 1:
        engOffCmd.DispatchDatagram(datagram, 0x7F000014, CEngOffCmd::UNICAST_PORT);
        break;
      case 2:
        loop.Advance(1000);
        break;
      default:
        fuzz::DispatchOnline(engCmd, byFlags, datagram);
    }
    loop.RunPending();
  });
  // What a window or the CLI reads after the answers.
  CDeviceManager::NameSortedDevices byName;
  manager.GetAllSortedDevices(byName);
  CDeviceManager::IPSortedDevices byIp;
  manager.GetAllIPSortedDevices(byIp);
  for (const auto& [dwId, pDevice] : manager.GetAllDevices()) {
    manager.SelectDevice(dwId, pDevice->enCameraType, 1);
    if (pDevice->enCameraType != PARENT) manager.GetRecordInfo(pDevice.get());  // a recorder has no card
    manager.CancelSelectDevice();
  }
  return 0;
}
