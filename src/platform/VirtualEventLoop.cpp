/*
 * Drives the test loop's virtual clock. RunPending alternates delivery of posted messages with a
 * zero-wait socket poll until a round delivers nothing. Advance steps the clock from one due timer
 * to the next and drains pending work after each. RunUntil mixes draining with short real-time
 * socket waits until a predicate holds or a real deadline passes. The clock itself, m_nowMs, is
 * changed only by Advance.
 */
#include "platform/VirtualEventLoop.h"

#include <poll.h>

#include <chrono>

// Returns how many watched sockets were ready, dispatching each of them once; errors and hang-ups
// count as ready, so a closed peer is delivered too, while a failed or timed-out poll gives 0.
size_t CVirtualEventLoop::PollSockets(int timeout_ms) {
  auto watched = WatchedSockets();
  if (watched.empty()) return 0;
  std::vector<pollfd> fds;
  for (const auto& w : watched) fds.push_back({w.first, POLLIN, 0});
  if (poll(fds.data(), fds.size(), timeout_ms) <= 0) return 0;
  size_t n = 0;
  for (const pollfd& p : fds)
    if (p.revents & (POLLIN | POLLERR | POLLHUP)) {
      DispatchSocket(p.fd);
      ++n;
    }
  return n;
}

size_t CVirtualEventLoop::RunPending() {
  size_t total = 0;
  // Bounded: a target that keeps posting to itself cannot hang a test.
  for (int round = 0; round < 100000; ++round) {
    size_t n = DispatchPosted() + PollSockets(0);
    if (n == 0) break;
    total += n;
  }
  return total;
}

// Timers due at or before the target fire in due order: from 1000 with a 500 ms advance and timers
// at 1200 and 1400, the clock stops at 1200, then 1400, draining after each, and lands on 1500.
// The max keeps an overdue timer from moving the clock back.
void CVirtualEventLoop::Advance(uint64_t uDuration_ms) {
  const uint64_t target = m_nowMs + uDuration_ms;
  RunPending();
  for (;;) {
    uint64_t next = NextTimerDue();
    if (next > target) break;
    m_nowMs = std::max(m_nowMs, next);
    DispatchTimers(m_nowMs);
    RunPending();
  }
  m_nowMs = target;
  RunPending();
}

bool CVirtualEventLoop::RunUntil(const std::function<bool()>& done, uint32_t uRealTimeout_ms) {
  using clock = std::chrono::steady_clock;
  const auto deadline = clock::now() + std::chrono::milliseconds(uRealTimeout_ms);
  for (;;) {
    RunPending();
    if (done()) return true;
    if (clock::now() >= deadline) return false;
    // Waits up to 10 ms of real time for a socket so the loop does not spin; when none became
    // ready, posted messages get another pass before the next round.
    if (PollSockets(10) == 0) DispatchPosted();
  }
}
