#pragma once
// The notification hub: listeners register per notification id and are called at once, in
// registration order, by Notify. The hub does not own its listeners.
#include <cstdint>
#include <map>
#include <vector>

#include "device/NotifyIds.h"

class CNotifyManager {
 public:
  CNotifyManager() = default;
  virtual ~CNotifyManager() = default;
  CNotifyManager(const CNotifyManager&) = delete;
  CNotifyManager& operator=(const CNotifyManager&) = delete;

  // Appends the listener to the id's list; a listener already in the list is an assertion.
  virtual void RegisterNotify(uint32_t dwNotifyID, INotifySink* pSink);
  // An id without a list or a listener not in it is an assertion.
  virtual void RemoveNotify(uint32_t dwNotifyID, INotifySink* pSink);
  // Calls every listener of the id; an id never registered is an assertion. pData is valid only
  // during the call.
  virtual void Notify(uint32_t dwNotifyID, void* pData);
  // The id has a list, even an empty one.
  virtual bool IsRegistered(uint32_t dwNotifyID) const;

 private:
  // Ids stay after their last listener is removed.
  std::map<uint32_t, std::vector<INotifySink*>> m_mapSinks;
};

// The hub of the current application context.
CNotifyManager& GetNotifyManager();
