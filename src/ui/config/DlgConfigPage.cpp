/*
 * The page stays disabled until its wait calls Fill through this callback and then enables it.
 */
#include "ui/config/DlgConfigPage.h"

CDlgConfigPage::CDlgConfigPage(QWidget* pParent, IDeviceManager& devices, const PageReadiness& readiness)
    : CDlgBasic(pParent, Kind::ChildPane),
      m_devices(devices),
      m_wait(*this, readiness, devices, [this](DeviceInfo& device) { Fill(device); }) {
  setEnabled(false);
}
