#pragma once
// Base of the configuration window's settings pages: a pane in the window's page area that waits
// for the selected camera's answers (CConfigPageWait) and then fills itself from its record.
#include "ui/config/ConfigPageWait.h"
#include "ui/skin/DlgBasic.h"

class CDlgConfigPage : public CDlgBasic {
  Q_OBJECT
 public:
  static constexpr QSize PAGE_SIZE{431, 545};

  CDlgConfigPage(QWidget* pParent, IDeviceManager& devices, const PageReadiness& readiness);

  // A camera was selected: wait for its answers again. Stop: the page hides or the selection ended.
  void StartWait() { m_wait.Start(); }
  void StopWait() { m_wait.Stop(); }
  const CConfigPageWait& Wait() const { return m_wait; }
  CConfigPageWait& Wait() { return m_wait; }
  // Labels and lists in the current language.
  virtual void RenewTexts() = 0;

 protected:
  // Shows the camera's values; the page is enabled afterwards.
  virtual void Fill(DeviceInfo& device) = 0;

  IDeviceManager& m_devices;

 private:
  CConfigPageWait m_wait;
};
