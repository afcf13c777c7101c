#pragma once
// The camera named by --camera: waits until the device manager reports it, then hands it once to
// the action (the live list's double click on its row).
#include <functional>

#include "app/CameraTarget.h"
#include "device/NotifyIds.h"

class IDeviceManager;
class CNotifyManager;
struct DeviceInfo;

class CCameraAutoSelect final : private INotifySink {
 public:
  CCameraAutoSelect(IDeviceManager& devices, CNotifyManager& notify, CCameraTarget target,
                    std::function<void(DeviceInfo&)> fnFound);
  ~CCameraAutoSelect();
  CCameraAutoSelect(const CCameraAutoSelect&) = delete;
  CCameraAutoSelect& operator=(const CCameraAutoSelect&) = delete;

  bool Done() const { return m_bDone; }

 private:
  void NotifySink(uint32_t dwNotifyID, void* pData) override;

  IDeviceManager& m_devices;
  CNotifyManager& m_notify;
  CCameraTarget m_target;
  std::function<void(DeviceInfo&)> m_fnFound;
  bool m_bDone = false;

  static constexpr uint32_t kNotifyIds[] = {DWORD_NOTIFYID_CAMERA_EXIST_ONLINE,
                                            DWORD_NOTIFYID_CAMERA_LIST_INFO};
};
