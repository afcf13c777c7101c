#pragma once
// The one event loop of the program: message targets ("windows"), synchronous send,
// queued post from any thread, window timers and socket readiness notifications.
// Backends (poll, virtual time, Qt) supply the clock and the waiting; dispatch is shared.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/Types.h"

class IMessageTarget {
 public:
  virtual LRESULT OnMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) = 0;

 protected:
  ~IMessageTarget() = default;
};

class CEventLoop {
 public:
  CEventLoop();
  virtual ~CEventLoop();
  CEventLoop(const CEventLoop&) = delete;
  CEventLoop& operator=(const CEventLoop&) = delete;

  // Windows, timers and socket watches belong to the loop thread: called from another thread they
  // end the program with a report on stderr.

  // Windows. Messages for a destroyed window are dropped.
  HWND CreateWindow(IMessageTarget* pTarget);
  void DestroyWindow(HWND hWnd);
  bool IsWindow(HWND hWnd) const;

  // The target runs at once; only the loop thread may send, since a parameter may point to a
  // record on the sender's stack. Other threads post.
  LRESULT SendMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  // Thread-safe; delivered in order on the loop thread.
  void PostMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);

  // Repeating timer delivering WM_TIMER with the id in wParam; setting an existing id restarts it.
  void SetTimer(HWND hWnd, uintptr_t uId, uint32_t uElapse_ms);
  void KillTimer(HWND hWnd, uintptr_t uId);

  // While watched, a readable socket delivers (uMsg, fd, FD_READ) to the window until drained.
  void WatchSocket(int fd, HWND hWnd, UINT uMsg);
  void UnwatchSocket(int fd);

  // Milliseconds of the loop's clock, wrapping like a 32-bit tick counter.
  uint32_t GetTickCount() const { return static_cast<uint32_t>(NowMs()); }
  virtual uint64_t NowMs() const = 0;

  bool IsLoopThread() const { return std::this_thread::get_id() == m_loopThread.load(); }

  // Runs until Quit (the poll and Qt backends); the virtual backend advances on request.
  virtual void Run() = 0;
  void Quit();
  bool IsQuitting() const { return m_bQuit.load(); }

 protected:
  struct SocketWatch {
    HWND hWnd;
    UINT uMsg;
  };

  // Delivers every message posted so far; returns the number delivered.
  size_t DispatchPosted();
  // Fires every timer due at or before nowMs (each at most once per call); returns the number fired.
  size_t DispatchTimers(uint64_t nowMs);
  // Delivers the read notification of a watched socket.
  void DispatchSocket(int fd);
  // Time of the earliest timer, or UINT64_MAX.
  uint64_t NextTimerDue() const;
  std::vector<std::pair<int, SocketWatch>> WatchedSockets() const;
  bool HasPosted();
  // Called when a message was posted or the timer list changed, possibly from another thread.
  virtual void Wake() {}
  void AdoptCurrentThread() { m_loopThread.store(std::this_thread::get_id()); }

 private:
  struct Posted {
    HWND hWnd;
    UINT uMsg;
    WPARAM wParam;
    LPARAM lParam;
  };
  struct Timer {
    uint64_t dueMs;
    uint32_t periodMs;
  };
  LRESULT Deliver(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam);
  void RequireLoopThread(const char* pszCaller) const;

  std::atomic<std::thread::id> m_loopThread;
  std::map<HWND, IMessageTarget*> m_windows;
  HWND m_nextHandle = 1;
  std::map<std::pair<HWND, uintptr_t>, Timer> m_timers;
  std::map<int, SocketWatch> m_sockets;
  std::mutex m_postMutex;
  std::deque<Posted> m_posted;
  std::atomic<bool> m_bQuit{false};
};
