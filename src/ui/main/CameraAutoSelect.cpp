#include "ui/main/CameraAutoSelect.h"

#include <QCoreApplication>
#include <QTimer>

#include "device/CameraSelection.h"
#include "device/DeviceInfo.h"
#include "device/IDeviceManager.h"
#include "device/NotifyManager.h"
#include "log/DebugLog.h"

CCameraAutoSelect::CCameraAutoSelect(IDeviceManager& devices, CNotifyManager& notify, CCameraTarget target,
                                     std::function<void(DeviceInfo&)> fnFound)
    : m_devices(devices), m_notify(notify), m_target(std::move(target)), m_fnFound(std::move(fnFound)) {
  for (uint32_t dwId : kNotifyIds) m_notify.RegisterNotify(dwId, this);
}

CCameraAutoSelect::~CCameraAutoSelect() {
  for (uint32_t dwId : kNotifyIds) m_notify.RemoveNotify(dwId, this);
}

// A recorder's channel is reported with its recorder: the channels are looked at too.
void CCameraAutoSelect::NotifySink(uint32_t, void* pData) {
  auto* pDevice = static_cast<DeviceInfo*>(pData);
  if (m_bDone || pDevice == nullptr) return;
  DeviceInfo* pMatch = m_target.Matches(*pDevice) && pDevice->enCameraType != PARENT ? pDevice : nullptr;
  for (const auto& pChild : pDevice->vecChild)
    if (pMatch == nullptr && m_target.Matches(*pChild)) pMatch = pChild.get();
  if (pMatch == nullptr) return;
  m_bDone = true;
  VLOG(3, "CCameraAutoSelect: %s found as camera %u", m_target.Text().c_str(), pMatch->dwDVIPID);
  // Acted on from the loop, not inside the device manager's notification; by then the record is
  // looked up again, as the camera may have been forgotten meanwhile.
  QTimer::singleShot(0, QCoreApplication::instance(),
                     [fnFound = m_fnFound, camera = CameraKey::Of(*pMatch), &devices = m_devices] {
                       if (DeviceInfo* pFound = camera.Find(devices)) fnFound(*pFound);
                     });
}
