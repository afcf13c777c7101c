#pragma once
// Base of the command engines: per event number an ordered list of listening windows, each
// reached by a synchronous window message, and the counters of the datagrams the engine dropped
// as malformed.
#include <cstdint>
#include <map>
#include <vector>

#include "log/MalformedCounters.h"
#include "platform/EventLoop.h"
#include "protocol/EventRecord.h"

class CEngBase {
 public:
  // pszEngine names the engine in the counters' log lines.
  CEngBase(CEventLoop& loop, const char* pszEngine) : m_loop(loop), m_malformed(pszEngine) {}
  virtual ~CEngBase() = default;
  CEngBase(const CEngBase&) = delete;
  CEngBase& operator=(const CEngBase&) = delete;

  // Adds the window to the event's listeners, or replaces its message and once flag when it is
  // already listed (it keeps its place in the order).
  void Subscribe(uint8_t byEvent, HWND hWnd, UINT uMsg, bool bOnce);
  void Unsubscribe(uint8_t byEvent, HWND hWnd);

  // Sends (uMsg, wParam, lParam) to every listener of the event in subscription order; a once
  // listener is removed as it is served. Listeners may subscribe and unsubscribe meanwhile:
  // windows added during the delivery wait for the next event, removed ones are skipped.
  void Notify(uint8_t byEvent, WPARAM wParam, LPARAM lParam);

  // Raises event Id with its record (EventRecord.h) and the plain value that travels beside it
  // (the camera id, or what the event names); a record of another type does not compile.
  template <auto Id, typename Record>
  requires RecordOfEvent<Id, Record>
  void NotifyEvent(uintptr_t uValue, Record& record) {
    const auto uAddress = reinterpret_cast<uintptr_t>(&record);
    if constexpr (EventRecord<Id>::bInWParam)
      Notify(Id, uAddress, static_cast<LPARAM>(uValue));
    else
      Notify(Id, uValue, static_cast<LPARAM>(uAddress));
  }

  const CMalformedCounters& Malformed() const { return m_malformed; }

 protected:
  void CountMalformed(MalformedReason enReason) { m_malformed.Add(enReason, m_loop.GetTickCount()); }

 private:
  struct Listener {
    HWND hWnd;
    UINT uMsg;
    bool bOnce;
    uint64_t ulSerial;  // tells a window listed anew from its earlier entry
  };
  using ListenerList = std::vector<Listener>;

  static ListenerList::iterator FindListener(ListenerList& listeners, HWND hWnd);

  CEventLoop& m_loop;
  CMalformedCounters m_malformed;
  std::map<uint8_t, ListenerList> m_listeners;
  uint64_t m_ulNextSerial = 0;
};
