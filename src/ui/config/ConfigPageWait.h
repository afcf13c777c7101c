#pragma once
// The wait every settings page runs after a camera is selected: the page stays disabled and asks
// every 500 ms whether the answers it shows have arrived; when they have, it fills and enables
// itself; after 40 asks it shows "Get Information Fail" and stops asking.
#include <QObject>
#include <QTimer>
#include <functional>

#include "device/ConfigPages.h"

class CDlgBasic;

class CConfigPageWait final : public QObject {
  Q_OBJECT
 public:
  enum class State { Idle, Waiting, Ready, Failed };

  // fnFill fills the page from the selected camera's record once it is ready.
  // The wait belongs to the page, which outlives it.
  CConfigPageWait(CDlgBasic& page, const PageReadiness& readiness, IDeviceManager& devices,
                  std::function<void(DeviceInfo&)> fnFill);

  // Starts waiting for the selected camera (a page without a camera stays disabled and idle).
  void Start();
  void Stop();
  // One ask, as the timer makes it.
  void Tick();
  State GetState() const { return m_enState; }
  int Ticks() const { return m_nTicks; }

 private:
  // Fills and enables the page when the selected camera's answers are there.
  bool FillIfReady();

  CDlgBasic& m_page;
  const PageReadiness& m_readiness;
  IDeviceManager& m_devices;
  std::function<void(DeviceInfo&)> m_fnFill;
  QTimer m_timer;
  int m_nTicks = 0;
  State m_enState = State::Idle;
};

// The balloon of a set request on its button: "OK" when the request went out, "Failed" when it
// could not be sent.
void ShowSendResult(CDlgBasic& page, int nCtrlId, bool bSent);
