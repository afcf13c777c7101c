#include "protocol/EngBase.h"

#include <algorithm>

CEngBase::ListenerList::iterator CEngBase::FindListener(ListenerList& listeners, HWND hWnd) {
  return std::find_if(listeners.begin(), listeners.end(),
                      [hWnd](const Listener& listener) { return listener.hWnd == hWnd; });
}

void CEngBase::Subscribe(uint8_t byEvent, HWND hWnd, UINT uMsg, bool bOnce) {
  ListenerList& listeners = m_listeners[byEvent];
  auto it = FindListener(listeners, hWnd);
  if (it == listeners.end()) {
    listeners.push_back({hWnd, uMsg, bOnce, m_ulNextSerial++});
  } else {
    it->uMsg = uMsg;
    it->bOnce = bOnce;
  }
}

void CEngBase::Unsubscribe(uint8_t byEvent, HWND hWnd) {
  auto found = m_listeners.find(byEvent);
  if (found == m_listeners.end()) return;
  auto it = FindListener(found->second, hWnd);
  if (it != found->second.end()) found->second.erase(it);
}

void CEngBase::Notify(uint8_t byEvent, WPARAM wParam, LPARAM lParam) {
  auto found = m_listeners.find(byEvent);
  if (found == m_listeners.end()) return;
  // A listener may change the list while it is served, so walk a snapshot and look each entry
  // up again before serving it.
  const ListenerList snapshot = found->second;
  for (const Listener& listed : snapshot) {
    ListenerList& listeners = found->second;  // map entries are never erased
    auto it = FindListener(listeners, listed.hWnd);
    if (it == listeners.end() || it->ulSerial != listed.ulSerial) continue;
    const UINT uMsg = it->uMsg;
    // Removed before the call, so that a listener that subscribes again meanwhile stays listed.
    if (it->bOnce) listeners.erase(it);
    m_loop.SendMessage(listed.hWnd, uMsg, wParam, lParam);
  }
}
