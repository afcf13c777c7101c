/*
 * Checks CWindowsManage on a CVirtualEventLoop. Windows registered with a sink get their timer and
 * posted messages through that sink. Registration throws CMyExceptionExit for an empty name, a
 * null sink or a repeated name-and-sink pair, and unregistering stops delivery.
 */
#include <gtest/gtest.h>

#include <vector>

#include "device/WindowsManage.h"
#include "log/Exceptions.h"
#include "platform/VirtualEventLoop.h"

namespace {
// Records each delivered message so tests can check what reached which window; the LPARAM is not
// kept.
struct CSink final : IWndProcSink {
  void OnWndProcSink(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM) override {
    seen.push_back({hWnd, uMsg, wParam});
  }
  struct Seen {
    HWND hWnd;
    UINT uMsg;
    WPARAM wParam;
  };
  std::vector<Seen> seen;
};
}  // namespace

TEST(WindowsManage, TimerReachesTheSinkWithItsId) {
  CVirtualEventLoop loop;
  CWindowsManage manage(loop);
  CSink sink;
  HWND hWnd = manage.RegisterWindow(u"DeviceMangager", &sink);
  loop.SetTimer(hWnd, 6, 1000);
  // Advancing virtual time to exactly the 1000 ms interval is expected to fire the timer once.
  loop.Advance(1000);
  ASSERT_EQ(sink.seen.size(), 1u);
  EXPECT_EQ(sink.seen[0].hWnd, hWnd);
  EXPECT_EQ(sink.seen[0].uMsg, WM_TIMER);
  EXPECT_EQ(sink.seen[0].wParam, 6u);
}

TEST(WindowsManage, RegistrationRules) {
  CVirtualEventLoop loop;
  CWindowsManage manage(loop);
  CSink a, b;
  HWND h1 = manage.RegisterWindow(u"one", &a);
  HWND h2 = manage.RegisterWindow(u"two", &a);  // same sink, other name
  HWND h3 = manage.RegisterWindow(u"one", &b);  // same name, other sink
  EXPECT_NE(h1, h2);
  EXPECT_NE(h1, h3);
  // Only the pair already registered, name "one" with sink a, counts as a duplicate; the name or
  // the sink alone may repeat.
  EXPECT_THROW(manage.RegisterWindow(u"one", &a), CMyExceptionExit);
  EXPECT_THROW(manage.RegisterWindow(u"", &a), CMyExceptionExit);
  EXPECT_THROW(manage.RegisterWindow(u"x", nullptr), CMyExceptionExit);
  EXPECT_THROW(manage.UnregisterWindow(NULL_HWND), CMyExceptionExit);
}

TEST(WindowsManage, NoMessagesAfterUnregister) {
  CVirtualEventLoop loop;
  CWindowsManage manage(loop);
  CSink sink;
  HWND hWnd = manage.RegisterWindow(u"w", &sink);
  loop.SetTimer(hWnd, 1, 10);
  loop.PostMessage(hWnd, WM_USER, 1, 1);
  // Unregistering before the loop runs is expected to drop both the pending timer and the message
  // already posted.
  manage.UnregisterWindow(hWnd);
  loop.Advance(100);
  EXPECT_TRUE(sink.seen.empty());
  // Once unregistered, the handle is unknown, so a second call throws just as NULL_HWND does.
  EXPECT_THROW(manage.UnregisterWindow(hWnd), CMyExceptionExit);
}
