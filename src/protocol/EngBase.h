#pragma once
// Base of the command engines: per event number an ordered list of listening windows, each
// reached by a synchronous window message.
#include <cstdint>
#include <map>
#include <vector>

#include "platform/EventLoop.h"

class CEngBase {
 public:
  explicit CEngBase(CEventLoop& loop) : m_loop(loop) {}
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
  std::map<uint8_t, ListenerList> m_listeners;
  uint64_t m_ulNextSerial = 0;
};
