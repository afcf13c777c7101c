#pragma once
// A listener for every notification id, doing nothing: the hub refuses to raise an id nobody
// registered, and some ids have no window listening in every set-up.
#include "device/NotifyManager.h"

class CNotifyCatchAll final : private INotifySink {
 public:
  explicit CNotifyCatchAll(CNotifyManager& notify) : m_notify(notify) {
    for (uint32_t dwId : ALL_NOTIFY_IDS) m_notify.RegisterNotify(dwId, this);
  }
  ~CNotifyCatchAll() {
    for (uint32_t dwId : ALL_NOTIFY_IDS) m_notify.RemoveNotify(dwId, this);
  }
  CNotifyCatchAll(const CNotifyCatchAll&) = delete;
  CNotifyCatchAll& operator=(const CNotifyCatchAll&) = delete;

 private:
  void NotifySink(uint32_t, void*) override {}
  CNotifyManager& m_notify;
};
