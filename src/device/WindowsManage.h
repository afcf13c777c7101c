#pragma once
// Hidden message windows for objects that are not windows but need timers and posted messages.
#include <map>
#include <string>

#include "platform/EventLoop.h"

class IWndProcSink {
 public:
  virtual void OnWndProcSink(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) = 0;

 protected:
  ~IWndProcSink() = default;
};

class CWindowsManage final : private IMessageTarget {
 public:
  explicit CWindowsManage(CEventLoop& loop) : m_loop(loop) {}
  ~CWindowsManage();
  CWindowsManage(const CWindowsManage&) = delete;
  CWindowsManage& operator=(const CWindowsManage&) = delete;

  // Creates a hidden window whose messages reach the sink. An empty name, a null sink or the
  // same name registered twice for the same sink is an assertion.
  HWND RegisterWindow(const std::u16string& szName, IWndProcSink* pSink);
  void UnregisterWindow(HWND hWnd);

 private:
  struct Registration {
    std::u16string szName;
    IWndProcSink* pSink;
  };
  LRESULT OnMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

  CEventLoop& m_loop;
  std::map<HWND, Registration> m_mapWindows;
};

// The process-wide manager of the current application context.
CWindowsManage& GetWindowsManage();
