#pragma once
// Event loop for tests: time stands still until Advance moves it, so timers of seconds or
// minutes run in microseconds and in a repeatable order. Watched sockets are polled without
// waiting, so real sockets inside an isolated namespace work with virtual time too.
#include <functional>

#include "platform/EventLoop.h"

class CVirtualEventLoop final : public CEventLoop {
 public:
  explicit CVirtualEventLoop(uint64_t startMs = 1'000'000) : m_nowMs(startMs) {}

  uint64_t NowMs() const override { return m_nowMs; }
  // Delivers posted messages and readable sockets until nothing is left.
  void Run() override { RunPending(); }
  size_t RunPending();
  // Moves the clock forward, firing every timer on its due time in order.
  void Advance(uint64_t uDuration_ms);
  // Delivers pending work, waiting in real time (bounded) until the predicate holds.
  bool RunUntil(const std::function<bool()>& done, uint32_t uRealTimeout_ms);

 private:
  size_t PollSockets(int timeout_ms);
  uint64_t m_nowMs;
};
