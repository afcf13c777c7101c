/*
 * Keeps the loop's windows, timers, socket watches and posted-message queue, and the dispatch
 * steps that backends call from their run loop. Only the posted queue is guarded by a mutex, since
 * PostMessage may come from any thread; the other tables are used on the loop thread, which
 * RequireLoopThread enforces for the calls that add entries. Every delivery goes through Deliver,
 * which drops messages for windows no longer in the table.
 */
#include "platform/EventLoop.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

CEventLoop::CEventLoop() : m_loopThread(std::this_thread::get_id()) {}

CEventLoop::~CEventLoop() = default;

// A programming error that would corrupt the loop's state or hand a dangling pointer to a
// window; the log sits above this layer, so the report goes to stderr.
void CEventLoop::RequireLoopThread(const char* pszCaller) const {
  if (IsLoopThread()) return;
  std::fprintf(stderr, "CEventLoop::%s: called outside the loop thread\n", pszCaller);
  std::abort();
}

HWND CEventLoop::CreateWindow(IMessageTarget* pTarget) {
  RequireLoopThread("CreateWindow");
  // Handles count up from 1 and are not handed out again.
  HWND hWnd = m_nextHandle++;
  m_windows[hWnd] = pTarget;
  return hWnd;
}

void CEventLoop::DestroyWindow(HWND hWnd) {
  m_windows.erase(hWnd);
  // The window's timers and socket watches go with it, so none of them delivers to a handle that
  // is gone.
  std::erase_if(m_timers, [hWnd](const auto& t) { return t.first.first == hWnd; });
  std::erase_if(m_sockets, [hWnd](const auto& s) { return s.second.hWnd == hWnd; });
}

bool CEventLoop::IsWindow(HWND hWnd) const { return m_windows.count(hWnd) != 0; }

LRESULT CEventLoop::Deliver(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto it = m_windows.find(hWnd);
  if (it == m_windows.end()) return 0;
  return it->second->OnMessage(hWnd, uMsg, wParam, lParam);
}

LRESULT CEventLoop::SendMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  RequireLoopThread("SendMessage");
  return Deliver(hWnd, uMsg, wParam, lParam);
}

void CEventLoop::PostMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  bool bWasEmpty;
  {
    std::lock_guard<std::mutex> lock(m_postMutex);
    bWasEmpty = m_posted.empty();
    m_posted.push_back({hWnd, uMsg, wParam, lParam});
  }
  // A waiting message has woken the loop already, and the loop takes every waiting message at once.
  if (bWasEmpty) Wake();
}

void CEventLoop::SetTimer(HWND hWnd, uintptr_t uId, uint32_t uElapse_ms) {
  RequireLoopThread("SetTimer");
  // A zero interval becomes 1 ms so the timer still advances; SetTimer(w, 5, 0) at time 1000 first
  // fires at 1001.
  uint32_t period = uElapse_ms == 0 ? 1 : uElapse_ms;
  m_timers[{hWnd, uId}] = Timer{NowMs() + period, period};
  Wake();
}

void CEventLoop::KillTimer(HWND hWnd, uintptr_t uId) { m_timers.erase({hWnd, uId}); }

void CEventLoop::WatchSocket(int fd, HWND hWnd, UINT uMsg) {
  RequireLoopThread("WatchSocket");
  m_sockets[fd] = SocketWatch{hWnd, uMsg};
  Wake();
}

void CEventLoop::UnwatchSocket(int fd) { m_sockets.erase(fd); }

void CEventLoop::Quit() {
  m_bQuit = true;
  Wake();
}

bool CEventLoop::HasPosted() {
  std::lock_guard<std::mutex> lock(m_postMutex);
  return !m_posted.empty();
}

size_t CEventLoop::DispatchPosted() {
  std::deque<Posted> batch;
  {
    std::lock_guard<std::mutex> lock(m_postMutex);
    // Swapping out the queue keeps the lock short and lets targets post during delivery; those
    // messages wait for the next call.
    batch.swap(m_posted);
  }
  for (const Posted& p : batch) Deliver(p.hWnd, p.uMsg, p.wParam, p.lParam);
  return batch.size();
}

size_t CEventLoop::DispatchTimers(uint64_t nowMs) {
  std::vector<std::pair<HWND, uintptr_t>> due;
  for (const auto& [key, timer] : m_timers)
    if (timer.dueMs <= nowMs) due.push_back(key);
  // Fire in due order so that virtual time replays a deterministic sequence.
  std::stable_sort(due.begin(), due.end(),
                   [this](const auto& a, const auto& b) { return m_timers[a].dueMs < m_timers[b].dueMs; });
  size_t fired = 0;
  for (const auto& key : due) {
    auto it = m_timers.find(key);
    if (it == m_timers.end() || it->second.dueMs > nowMs) continue;  // killed or reset meanwhile
    // The next due time counts from nowMs, not from the old due time, so a late timer fires once
    // and does not catch up: a 100 ms timer due at 1000 and dispatched at 1250 next falls due at
    // 1350.
    it->second.dueMs = nowMs + it->second.periodMs;
    ++fired;
    Deliver(key.first, WM_TIMER, key.second, 0);
  }
  return fired;
}

void CEventLoop::DispatchSocket(int fd) {
  auto it = m_sockets.find(fd);
  if (it == m_sockets.end()) return;
  // Copied before delivery, since the target may unwatch the socket and erase the entry.
  SocketWatch w = it->second;
  Deliver(w.hWnd, w.uMsg, static_cast<WPARAM>(fd), FD_READ);
}

uint64_t CEventLoop::NextTimerDue() const {
  uint64_t next = UINT64_MAX;
  for (const auto& [key, timer] : m_timers) next = std::min(next, timer.dueMs);
  return next;
}

std::vector<std::pair<int, CEventLoop::SocketWatch>> CEventLoop::WatchedSockets() const {
  return {m_sockets.begin(), m_sockets.end()};
}
