#pragma once
// Paces the query plan across all cameras. A camera's pass waits in a queue and goes out in turn,
// at most REQUESTS_PER_TICK requests per tick of PACE_PERIOD_MS, each camera's steps in plan
// order; a pass cut short by the budget goes on at the next tick from the step where it stopped.
// Without the pacing a burst of new cameras sends all their plans at once and their answers
// overflow the receive queues. The tick timer runs only while the budget is in use.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <unordered_set>

#include "device/DeviceInfo.h"
#include "platform/EventLoop.h"

class CEngCmd;
class CEngOffCmd;
class IDeviceManager;

class CQueryPacer {
 public:
  static constexpr uint32_t PACE_PERIOD_MS = 20;
  static constexpr size_t REQUESTS_PER_TICK = 64;

  // The timer uTimerId of hWnd is the pacer's tick; the window passes it on to OnTick.
  CQueryPacer(CEventLoop& loop, HWND hWnd, uintptr_t uTimerId, const IDeviceManager& devices, CEngCmd& engCmd,
              CEngOffCmd& engOffCmd);
  CQueryPacer(const CQueryPacer&) = delete;
  CQueryPacer& operator=(const CQueryPacer&) = delete;

  // A pass for the camera at the end of the queue, unless one is waiting or its passes are used up.
  void Queue(const DeviceInfo& device);
  // A pass for the camera ahead of all others (a waiting one is dropped), unless its passes are used up.
  void QueueFirst(const DeviceInfo& device);
  // Drops the camera's waiting pass.
  void Cancel(const DeviceInfo& device);
  void OnTick();

 private:
  struct Pass {
    uint32_t dwDVIPID;
    uint32_t enCameraType;
    size_t nNextStep;
  };
  static uint64_t KeyOf(uint32_t dwDVIPID, uint32_t enCameraType) {
    return uint64_t{enCameraType} << 32 | dwDVIPID;
  }
  // Sends from the head of the queue while the budget lasts.
  void Send();
  void Pop();

  CEventLoop& m_loop;
  HWND m_hWnd;
  uintptr_t m_uTimerId;
  const IDeviceManager& m_devices;
  CEngCmd& m_engCmd;
  CEngOffCmd& m_engOffCmd;

  std::deque<Pass> m_queue;
  std::unordered_set<uint64_t> m_setQueued;
  size_t m_nBudget = REQUESTS_PER_TICK;  // requests left until the next tick
  bool m_bTicking = false;
};
