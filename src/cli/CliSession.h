#pragma once
// What the camera commands of velmoractl share: the device manager searching and asking its query
// plan, the camera named on the command line, and bounded waits on the event loop.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "app/AppContext.h"
#include "app/CameraTarget.h"
#include "device/DeviceInfo.h"
#include "device/IDeviceManager.h"
#include "device/NotifyIds.h"
#include "platform/PollEventLoop.h"

class CCliSession final : private INotifySink {
 public:
  // Listens to every notification (the hub requires a listener), creates the device manager and
  // starts its search.
  CCliSession(CAppContext& app, CPollEventLoop& loop, unsigned uWait_s);
  ~CCliSession();
  CCliSession(const CCliSession&) = delete;
  CCliSession& operator=(const CCliSession&) = delete;

  IDeviceManager& Devices() const;
  CAppContext& App() { return m_app; }

  // Runs the loop until the predicate holds or the session's time is up.
  bool WaitUntil(const std::function<bool()>& done);
  // Waits for a present camera that matches the target; prints the reason and returns null when
  // none appears in time. The record lives only until the next wait: the device manager forgets
  // an absent camera that never answered a request, so a command keeps the camera's id and looks
  // the record up again with Camera after every wait.
  DeviceInfo* FindCamera(const CCameraTarget& target);
  // A recorder has no picture, sound or recordings of its own, its channels have: for a recorder
  // the text that refuses it and names its channels, else nothing.
  static std::optional<std::string> RecorderRefusal(const DeviceInfo& device, const std::string& szNamed);
  // The camera's record now, or null when the device manager has forgotten it.
  DeviceInfo* Camera(uint32_t dwDVIPID) const;
  // The recorder of a child camera, else null.
  const DeviceInfo* ParentOf(const DeviceInfo& device) const;
  // Waits until the query plan of the camera (and of its children) has every answer, or has run
  // all its passes, or the camera's record is gone; true when every answer came.
  bool WaitForQueryPlan(uint32_t dwDVIPID);

 private:
  void NotifySink(uint32_t, void*) override {}
  DeviceInfo* Match(const CCameraTarget& target) const;

  CAppContext& m_app;
  CPollEventLoop& m_loop;
  uint64_t m_deadlineMs;
};

constexpr uint32_t DEVICE_SEARCH_PERIOD_MS = 10000;

// Prints the program's text for a camera whose record was forgotten during a wait.
void PrintCameraGone(const char* szCommand);
