#pragma once
// One connection to the PulseAudio server on a thread of its own (the threaded main loop). Sound
// callbacks run on that thread with the loop's lock held; callers from other threads take the
// lock (CLock) and wait, bounded in time, for the server's answers. The server is the one named by
// the environment (PULSE_SERVER) or the user's own; it is never started on demand.
#include <pulse/pulseaudio.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct PulseDevice {
  std::string szName;
  std::string szDescription;
};

class CPulseConnection {
 public:
  CPulseConnection() = default;
  ~CPulseConnection();
  CPulseConnection(const CPulseConnection&) = delete;
  CPulseConnection& operator=(const CPulseConnection&) = delete;

  // Starts the thread and connects; false when no server answers in time.
  bool Connect(const char* pszClientName);

  class CLock {
   public:
    explicit CLock(CPulseConnection& connection) : m_pLoop(connection.m_pLoop) {
      pa_threaded_mainloop_lock(m_pLoop);
    }
    ~CLock() { pa_threaded_mainloop_unlock(m_pLoop); }
    CLock(const CLock&) = delete;
    CLock& operator=(const CLock&) = delete;

   private:
    pa_threaded_mainloop* m_pLoop;
  };

  pa_context* Context() const { return m_pContext; }
  // With the lock held: waits until done() holds, the connection fails or the time is up.
  bool WaitUntil(const std::function<bool()>& done, uint32_t uTimeout_ms);
  // With the lock held: waits for an operation to finish; false if it did not in time.
  bool Complete(pa_operation* pOperation, uint32_t uTimeout_ms);
  // Wakes a waiter; called from sound callbacks.
  void Signal() { pa_threaded_mainloop_signal(m_pLoop, 0); }
  bool IsReady() const;

  // With the lock held. Outputs, or inputs without the monitors of outputs, in the server's order.
  std::vector<PulseDevice> ListOutputs();
  std::vector<PulseDevice> ListInputs();
  // With the lock held: the default output or input, empty if the server names none.
  std::string DefaultDevice(bool bOutput);

  static constexpr uint32_t TIMEOUT_MS = 3000;

 private:
  pa_threaded_mainloop* m_pLoop = nullptr;
  pa_context* m_pContext = nullptr;
};
