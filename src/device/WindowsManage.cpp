/*
 * Keeps a map from each hidden window it creates to the name and sink that registered it. The
 * event loop delivers that window's messages to OnMessage, which forwards them to the sink. The
 * destructor destroys every window still registered.
 */
#include "device/WindowsManage.h"

#include "log/DebugLog.h"

CWindowsManage::~CWindowsManage() {
  for (const auto& [hWnd, reg] : m_mapWindows) m_loop.DestroyWindow(hWnd);
}

HWND CWindowsManage::RegisterWindow(const std::u16string& szName, IWndProcSink* pSink) {
  if (szName.empty() || pSink == nullptr) ASSERT_REPORT();
  // Linear duplicate check. The same name with a different sink is allowed.
  for (const auto& [hWnd, reg] : m_mapWindows)
    if (reg.szName == szName && reg.pSink == pSink) ASSERT_REPORT();

  HWND hWnd = m_loop.CreateWindow(this);
  if (hWnd == NULL_HWND) ASSERT_REPORT();
  m_mapWindows[hWnd] = Registration{szName, pSink};
  return hWnd;
}

void CWindowsManage::UnregisterWindow(HWND hWnd) {
  if (hWnd == NULL_HWND) ASSERT_REPORT();
  auto it = m_mapWindows.find(hWnd);
  if (it == m_mapWindows.end()) ASSERT_REPORT();
  m_loop.DestroyWindow(hWnd);
  m_mapWindows.erase(it);
}

LRESULT CWindowsManage::OnMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  auto it = m_mapWindows.find(hWnd);
  if (it == m_mapWindows.end()) ASSERT_REPORT();
  it->second.pSink->OnWndProcSink(hWnd, uMsg, wParam, lParam);
  // Every message is answered with 0, because the sink returns nothing.
  return 0;
}
