#pragma once
// Event loop of the core and the CLI: poll(2) on the watched sockets and an eventfd for wake-ups,
// the monotonic clock for timers.
#include "platform/EventLoop.h"

class CPollEventLoop final : public CEventLoop {
 public:
  CPollEventLoop();
  ~CPollEventLoop() override;

  uint64_t NowMs() const override;
  void Run() override;
  // Runs until Quit or until the given time has passed.
  void RunFor(uint32_t uDuration_ms);

 protected:
  void Wake() override;

 private:
  void RunUntil(uint64_t deadlineMs);
  int m_wakeFd = -1;
};
