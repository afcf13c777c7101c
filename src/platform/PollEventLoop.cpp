/*
 * Runs the shared dispatch steps in a loop that sleeps in poll on an eventfd plus every watched
 * socket, waking for posts, timers, socket input or Quit.
 */
#include "platform/PollEventLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <stdexcept>

CPollEventLoop::CPollEventLoop() : m_wakeFd(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {
  if (m_wakeFd < 0) throw std::runtime_error("eventfd failed");
}

CPollEventLoop::~CPollEventLoop() { close(m_wakeFd); }

uint64_t CPollEventLoop::NowMs() const {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void CPollEventLoop::Wake() {
  uint64_t one = 1;
  // Any write makes the eventfd readable, which ends a pending poll.
  [[maybe_unused]] ssize_t n = write(m_wakeFd, &one, sizeof one);
}

void CPollEventLoop::Run() { RunUntil(UINT64_MAX); }

void CPollEventLoop::RunFor(uint32_t uDuration_ms) { RunUntil(NowMs() + uDuration_ms); }

void CPollEventLoop::RunUntil(uint64_t deadlineMs) {
  AdoptCurrentThread();
  while (!IsQuitting()) {
    DispatchPosted();
    uint64_t now = NowMs();
    DispatchTimers(now);
    if (IsQuitting()) break;
    now = NowMs();
    if (now >= deadlineMs) break;

    auto watched = WatchedSockets();
    std::vector<pollfd> fds;
    fds.reserve(watched.size() + 1);
    fds.push_back({m_wakeFd, POLLIN, 0});
    for (const auto& w : watched) fds.push_back({w.first, POLLIN, 0});

    uint64_t until = std::min(deadlineMs, NextTimerDue());
    // No wait when posts are queued, else until the earliest timer or deadline, capped at 1000 ms:
    // a timer due in 2500 ms gives 1000, then the loop recomputes.
    int timeout = HasPosted() ? 0 : static_cast<int>(std::min<uint64_t>(until > now ? until - now : 0, 1000));
    int n = poll(fds.data(), fds.size(), timeout);
    if (n <= 0) continue;
    if (fds[0].revents & POLLIN) {
      uint64_t count;
      // Reading resets the counter so the next poll blocks again.
      [[maybe_unused]] ssize_t r = read(m_wakeFd, &count, sizeof count);
    }
    for (size_t i = 1; i < fds.size(); ++i)
      if (fds[i].revents & (POLLIN | POLLERR | POLLHUP)) DispatchSocket(fds[i].fd);
  }
}
