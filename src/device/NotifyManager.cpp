/*
 * Keeps, per notification id, a list of listeners in registration order and calls them
 * synchronously in Notify. A duplicate registration, a removal of an absent listener, or a
 * notification for an id without a list is reported as an assertion.
 */
#include "device/NotifyManager.h"

#include <algorithm>

#include "log/DebugLog.h"

void CNotifyManager::RegisterNotify(uint32_t dwNotifyID, INotifySink* pSink) {
  // operator[] creates the id's list on its first registration, which is what makes IsRegistered
  // true from then on.
  std::vector<INotifySink*>& sinks = m_mapSinks[dwNotifyID];
  if (std::find(sinks.begin(), sinks.end(), pSink) != sinks.end())
    ASSERT_REPORT("RegisterNotify %d", static_cast<int>(dwNotifyID));
  sinks.push_back(pSink);
}

void CNotifyManager::RemoveNotify(uint32_t dwNotifyID, INotifySink* pSink) {
  auto it = m_mapSinks.find(dwNotifyID);
  if (it == m_mapSinks.end()) ASSERT_REPORT("RemoveNotify %d", static_cast<int>(dwNotifyID));
  std::vector<INotifySink*>& sinks = it->second;
  auto pos = std::find(sinks.begin(), sinks.end(), pSink);
  if (pos == sinks.end()) ASSERT_REPORT("RemoveNotify %d", static_cast<int>(dwNotifyID));
  // The list may become empty but is never erased, so Notify on this id afterwards calls no one
  // and reports nothing.
  sinks.erase(pos);
}

void CNotifyManager::Notify(uint32_t dwNotifyID, void* pData) {
  VLOG(5, "CNotifyManager::Notify: beg { dwNotifyID:%d", static_cast<int>(dwNotifyID));
  auto it = m_mapSinks.find(dwNotifyID);
  if (it == m_mapSinks.end()) ASSERT_REPORT("Notify %d", static_cast<int>(dwNotifyID));
  // Listeners must not change this id's list while they are called; indexing keeps a violation
  // from reading freed memory.
  const std::vector<INotifySink*>& sinks = it->second;
  for (size_t i = 0; i < sinks.size(); ++i) sinks[i]->NotifySink(dwNotifyID, pData);
  VLOG(5, "CNotifyManager::Notify: end } size:%d", static_cast<int>(sinks.size()));
}

// An id whose listeners were all removed still counts, so true does not mean anyone will be
// called.
bool CNotifyManager::IsRegistered(uint32_t dwNotifyID) const { return m_mapSinks.count(dwNotifyID) != 0; }
