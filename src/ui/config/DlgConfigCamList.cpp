/*
 * Shows the device list in the configuration window, built with the name sort key, and on a double
 * click asks for the camera's password and selects the confirmed camera for the settings pages as
 * a real-time selection.
 */
#include "ui/config/DlgConfigCamList.h"

#include "device/CameraSelection.h"
#include "device/CameraTypes.h"
#include "log/DebugLog.h"

CDlgConfigCamList::CDlgConfigCamList(IDeviceManager& devices, CNotifyManager& notify, QWidget* pParent)
    : CDlgDeviceListBase(devices, notify, false, pParent) {
  SetBackground(BACKGROUND);
  SetListGeometry(1, 35, 215, 530);
  RenewTexts();
  Rebuild(DeviceSortKey::Name, true);
}

void CDlgConfigCamList::OnItemDoubleClicked(int nRow) {
  if (nRow < 0) return;
  DeviceInfo* pDevice = DeviceOfRow(nRow);
  if (pDevice == nullptr) return;
  VLOG(4, "CDlgConfigCamList::OnItemDoubleClicked: row:%d, id:%u", nRow, unsigned(pDevice->dwDVIPID));
  pDevice = ConfirmPassword(*pDevice);
  if (pDevice == nullptr) return;
  SelectCamera(m_devices, *pDevice, PT_REALTIME);
}
