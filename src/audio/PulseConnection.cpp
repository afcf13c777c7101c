/*
 * Runs a PulseAudio context on a threaded main loop and turns its asynchronous answers into
 * blocking calls with a time limit. Connect starts the loop thread and waits for the context to be
 * ready; afterwards callers hold CLock and use WaitUntil or Complete, which sleep until a callback
 * calls Signal, a state changes or a timer fires. Queries collect their results into structures on
 * the caller's stack.
 */
#include "audio/PulseConnection.h"

#include <type_traits>

#include "log/DebugLog.h"

namespace {
struct DeviceQuery {
  CPulseConnection* pConnection;
  std::vector<PulseDevice> devices;
  bool bDone = false;
};

template <typename Info>
void CollectDevice(pa_context*, const Info* pInfo, int nEnd, void* pUser) {
  auto* pQuery = static_cast<DeviceQuery*>(pUser);
  // A nonzero end flag ends the list; only then is the query marked done and the waiter woken.
  if (nEnd != 0) {
    pQuery->bDone = true;
    pQuery->pConnection->Signal();
    return;
  }
  // Monitor sources, which capture what an output plays, are left out of the inputs.
  if constexpr (std::is_same_v<Info, pa_source_info>) {
    if (pInfo->monitor_of_sink != PA_INVALID_INDEX) return;
  }
  pQuery->devices.push_back({pInfo->name ? pInfo->name : "", pInfo->description ? pInfo->description : ""});
}
}  // namespace

// The context is torn down under the lock, and the loop is stopped only after unlocking, since
// stopping waits for the loop thread, which needs the lock.
CPulseConnection::~CPulseConnection() {
  if (!m_pLoop) return;
  pa_threaded_mainloop_lock(m_pLoop);
  if (m_pContext) {
    pa_context_set_state_callback(m_pContext, nullptr, nullptr);
    pa_context_disconnect(m_pContext);
    pa_context_unref(m_pContext);
  }
  pa_threaded_mainloop_unlock(m_pLoop);
  pa_threaded_mainloop_stop(m_pLoop);
  pa_threaded_mainloop_free(m_pLoop);
}

bool CPulseConnection::Connect(const char* pszClientName) {
  // A second call never reconnects, even after a failure; it only reports whether the context is
  // ready.
  if (m_pLoop) return IsReady();
  m_pLoop = pa_threaded_mainloop_new();
  if (!m_pLoop) return false;
  if (pa_threaded_mainloop_start(m_pLoop) < 0) {
    pa_threaded_mainloop_free(m_pLoop);
    m_pLoop = nullptr;
    return false;
  }
  CLock lock(*this);
  m_pContext = pa_context_new(pa_threaded_mainloop_get_api(m_pLoop), pszClientName);
  if (!m_pContext) return false;
  pa_context_set_state_callback(
      m_pContext, [](pa_context*, void* pUser) { static_cast<CPulseConnection*>(pUser)->Signal(); }, this);
  // The null server means the environment's or the user's own; PA_CONTEXT_NOAUTOSPAWN keeps a
  // missing server from being started.
  if (pa_context_connect(m_pContext, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    VLOG(2, "CPulseConnection::Connect: %s", pa_strerror(pa_context_errno(m_pContext)));
    return false;
  }
  const bool bReady = WaitUntil(
      [this] {
        const pa_context_state_t enState = pa_context_get_state(m_pContext);
        return enState == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(enState);
      },
      TIMEOUT_MS);
  if (!bReady || !IsReady()) {
    VLOG(2, "CPulseConnection::Connect: no sound server (%s)", pa_strerror(pa_context_errno(m_pContext)));
    return false;
  }
  return true;
}

bool CPulseConnection::IsReady() const {
  return m_pContext && pa_context_get_state(m_pContext) == PA_CONTEXT_READY;
}

// pa_threaded_mainloop_wait releases the lock while asleep, so callbacks can run and call Signal;
// the timer callback sets bPassed and signals too, so the loop ends by the deadline. The timer is
// freed before returning because it points at the local deadline.
bool CPulseConnection::WaitUntil(const std::function<bool()>& done, uint32_t uTimeout_ms) {
  struct Deadline {
    CPulseConnection* pConnection;
    bool bPassed = false;
  } deadline{this};
  pa_time_event* pTimer = pa_context_rttime_new(
      m_pContext, pa_rtclock_now() + uint64_t{uTimeout_ms} * 1000,
      [](pa_mainloop_api*, pa_time_event*, const struct timeval*, void* pUser) {
        auto* pDeadline = static_cast<Deadline*>(pUser);
        pDeadline->bPassed = true;
        pDeadline->pConnection->Signal();
      },
      &deadline);
  // Without a timer there is no bound on waiting, so the condition is checked once.
  if (!pTimer) return done();
  while (!done() && !deadline.bPassed && PA_CONTEXT_IS_GOOD(pa_context_get_state(m_pContext)))
    pa_threaded_mainloop_wait(m_pLoop);
  pa_threaded_mainloop_get_api(m_pLoop)->time_free(pTimer);
  return done();
}

bool CPulseConnection::Complete(pa_operation* pOperation, uint32_t uTimeout_ms) {
  if (!pOperation) return false;
  const bool bDone = WaitUntil(
      [pOperation] { return pa_operation_get_state(pOperation) != PA_OPERATION_RUNNING; }, uTimeout_ms);
  // A timed-out operation is cancelled so its callback cannot later write into the caller's
  // finished stack query.
  if (!bDone) pa_operation_cancel(pOperation);
  pa_operation_unref(pOperation);
  return bDone;
}

std::vector<PulseDevice> CPulseConnection::ListOutputs() {
  DeviceQuery query{this, {}, false};
  Complete(pa_context_get_sink_info_list(m_pContext, CollectDevice<pa_sink_info>, &query), TIMEOUT_MS);
  // A list cut short by the timeout is discarded, giving an empty result rather than part of the
  // devices.
  return query.bDone ? query.devices : std::vector<PulseDevice>{};
}

std::vector<PulseDevice> CPulseConnection::ListInputs() {
  DeviceQuery query{this, {}, false};
  Complete(pa_context_get_source_info_list(m_pContext, CollectDevice<pa_source_info>, &query), TIMEOUT_MS);
  return query.bDone ? query.devices : std::vector<PulseDevice>{};
}

std::string CPulseConnection::DefaultDevice(bool bOutput) {
  struct ServerQuery {
    CPulseConnection* pConnection;
    bool bOutput;
    std::string szName;
  } query{this, bOutput, {}};
  Complete(pa_context_get_server_info(
               m_pContext,
               [](pa_context*, const pa_server_info* pInfo, void* pUser) {
                 auto* pQuery = static_cast<ServerQuery*>(pUser);
                 if (pInfo) {
                   const char* pszName =
                       pQuery->bOutput ? pInfo->default_sink_name : pInfo->default_source_name;
                   if (pszName) pQuery->szName = pszName;
                 }
                 pQuery->pConnection->Signal();
               },
               &query),
           TIMEOUT_MS);
  return query.szName;
}
