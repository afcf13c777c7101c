/*
 * Exercises both CEventLoop implementations: the virtual loop, whose clock only moves when Advance
 * is called so timer times can be checked to the millisecond, and the poll loop, run against real
 * threads. CRecorder is the window target in every test: it logs each message with the loop's
 * clock at dispatch and runs an optional hook, which lets a test act from inside a dispatch by
 * killing a timer or quitting the loop.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/PollEventLoop.h"
#include "platform/VirtualEventLoop.h"

namespace {
struct Received {
  HWND hWnd;
  UINT uMsg;
  WPARAM wParam;
  LPARAM lParam;
  uint64_t atMs;
};

class CRecorder final : public IMessageTarget {
 public:
  explicit CRecorder(CEventLoop& loop) : m_loop(loop) {}
  // Returning wParam + 1 proves that SendMessage hands back the target's own result: sending 41
  // gives 42.
  LRESULT OnMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    log.push_back({hWnd, uMsg, wParam, lParam, m_loop.NowMs()});
    if (onMessage) onMessage(uMsg, wParam);
    return static_cast<LRESULT>(wParam + 1);
  }
  std::vector<Received> log;
  std::function<void(UINT, WPARAM)> onMessage;

 private:
  CEventLoop& m_loop;
};
}  // namespace

// Timer 6 fires at each multiple of 1000 ms, 90 times in 90000 ms, and timer 16 fires once at
// 90000, 91 messages in all.
TEST(VirtualEventLoop, TimersFireOnTheirDueTimesInOrder) {
  CVirtualEventLoop loop;
  CRecorder target(loop);
  HWND hWnd = loop.CreateWindow(&target);
  const uint64_t t0 = loop.NowMs();
  loop.SetTimer(hWnd, 6, 1000);
  loop.SetTimer(hWnd, 16, 90000);
  loop.Advance(90000);

  size_t fired6 = 0;
  for (const Received& r : target.log) {
    ASSERT_EQ(r.uMsg, WM_TIMER);
    if (r.wParam == 6) {
      EXPECT_EQ(r.atMs - t0, 1000 * ++fired6);
    } else {
      EXPECT_EQ(r.atMs - t0, 90000u);
    }
  }
  EXPECT_EQ(fired6, 90u);
  EXPECT_EQ(target.log.size(), 91u);
}

TEST(VirtualEventLoop, KillAndResetTimer) {
  CVirtualEventLoop loop;
  CRecorder target(loop);
  HWND hWnd = loop.CreateWindow(&target);
  loop.SetTimer(hWnd, 1, 5000);
  loop.Advance(4999);
  // Setting an existing id again restarts its period, so after 4999 + 4999 ms nothing has fired
  // and the next millisecond fires it.
  loop.SetTimer(hWnd, 1, 5000);  // restarts the period
  loop.Advance(4999);
  EXPECT_TRUE(target.log.empty());
  loop.Advance(1);
  EXPECT_EQ(target.log.size(), 1u);
  loop.KillTimer(hWnd, 1);
  loop.Advance(60000);
  EXPECT_EQ(target.log.size(), 1u);
}

// Both timers are due at 100 ms; timer 1's handler kills timer 2, which then must not be
// dispatched in that tick.
TEST(VirtualEventLoop, TimerKilledByAnEarlierTimerInTheSameTickDoesNotFire) {
  CVirtualEventLoop loop;
  CRecorder target(loop);
  HWND hWnd = loop.CreateWindow(&target);
  loop.SetTimer(hWnd, 1, 100);
  loop.SetTimer(hWnd, 2, 100);
  target.onMessage = [&](UINT, WPARAM id) {
    if (id == 1) loop.KillTimer(hWnd, 2);
  };
  loop.Advance(100);
  ASSERT_EQ(target.log.size(), 1u);
  EXPECT_EQ(target.log[0].wParam, 1u);
}

// SendMessage calls the target at once, while posts wait for RunPending and then run in the order
// they were posted.
TEST(VirtualEventLoop, SendIsSynchronousAndPostIsQueuedInOrder) {
  CVirtualEventLoop loop;
  CRecorder target(loop);
  HWND hWnd = loop.CreateWindow(&target);
  EXPECT_EQ(loop.SendMessage(hWnd, WM_USER, 41, 0), 42);
  EXPECT_EQ(target.log.size(), 1u);
  loop.PostMessage(hWnd, WM_USER + 1, 1, 0);
  loop.PostMessage(hWnd, WM_USER + 1, 2, 0);
  EXPECT_EQ(target.log.size(), 1u);
  loop.RunPending();
  ASSERT_EQ(target.log.size(), 3u);
  EXPECT_EQ(target.log[1].wParam, 1u);
  EXPECT_EQ(target.log[2].wParam, 2u);
}

// The pending timer and post are both dropped, and a send to the destroyed window returns 0
// without calling the target.
TEST(VirtualEventLoop, DestroyedWindowReceivesNothing) {
  CVirtualEventLoop loop;
  CRecorder target(loop);
  HWND hWnd = loop.CreateWindow(&target);
  loop.SetTimer(hWnd, 1, 10);
  loop.PostMessage(hWnd, WM_USER, 0, 0);
  loop.DestroyWindow(hWnd);
  EXPECT_FALSE(loop.IsWindow(hWnd));
  EXPECT_EQ(loop.SendMessage(hWnd, WM_USER, 0, 0), 0);
  loop.Advance(1000);
  EXPECT_TRUE(target.log.empty());
}

// 0xFFFFFFF0 + 0x20 is 0x1_00000010, and the 32-bit tick count keeps only 0x10.
TEST(VirtualEventLoop, TickCountWrapsAt32Bits) {
  CVirtualEventLoop loop(0xFFFFFFF0ULL);
  loop.Advance(0x20);
  EXPECT_EQ(loop.GetTickCount(), 0x10u);
}

TEST(PollEventLoop, PostFromAnotherThreadWakesTheLoop) {
  CPollEventLoop loop;
  CRecorder target(loop);
  HWND hWnd = loop.CreateWindow(&target);
  target.onMessage = [&](UINT uMsg, WPARAM) {
    if (uMsg == WM_USER) loop.Quit();
  };
  std::thread poster([&] { loop.PostMessage(hWnd, WM_USER, 7, 0); });
  // Quit from the handler ends RunFor early; 10000 ms is only a bound.
  loop.RunFor(10000);  // bounded: returns at once when the post arrives
  poster.join();
  ASSERT_EQ(target.log.size(), 1u);
  EXPECT_EQ(target.log[0].wParam, 7u);
}

// Posts wake the loop only when none is waiting; bursts from another thread, while the loop is
// both asleep and busy, must all arrive, in order.
TEST(PollEventLoop, BurstsOfPostsFromAnotherThreadAllArriveInOrder) {
  // 50 × 200 = 10000 messages; the one with wParam 9999 quits the loop.
  constexpr WPARAM kBursts = 50;
  constexpr WPARAM kPerBurst = 200;
  CPollEventLoop loop;
  CRecorder target(loop);
  HWND hWnd = loop.CreateWindow(&target);
  target.onMessage = [&](UINT, WPARAM wParam) {
    if (wParam == kBursts * kPerBurst - 1) loop.Quit();
  };
  std::thread poster([&] {
    for (WPARAM nBurst = 0; nBurst < kBursts; ++nBurst) {
      for (WPARAM i = 0; i < kPerBurst; ++i) loop.PostMessage(hWnd, WM_USER, nBurst * kPerBurst + i, 0);
      // Pauses of 0, 200 and 400 µs in turn let some bursts arrive while the loop is idle and
      // others while it is still dispatching.
      std::this_thread::sleep_for(std::chrono::microseconds(200 * (nBurst % 3)));
    }
  });
  loop.RunFor(30000);  // bounded: returns at the last message
  poster.join();
  ASSERT_EQ(target.log.size(), kBursts * kPerBurst);
  for (WPARAM i = 0; i < kBursts * kPerBurst; ++i) ASSERT_EQ(target.log[i].wParam, i);
}

// Runs of 1 ms repeatedly take the current thread as the loop thread while another thread asks;
// the asker must never count itself.
TEST(PollEventLoop, IsLoopThreadMayBeAskedFromAnyThreadWhileTheLoopStarts) {
  CPollEventLoop loop;
  std::atomic<bool> bStop{false};
  std::atomic<int> nOnLoopThread{0};
  std::thread asker([&] {
    for (int i = 0; i < 100000 && !bStop; ++i) nOnLoopThread += loop.IsLoopThread() ? 1 : 0;
  });
  for (int i = 0; i < 20; ++i) loop.RunFor(1);  // each run takes the current thread as the loop thread
  bStop = true;
  asker.join();
  EXPECT_EQ(nOnLoopThread, 0);
  EXPECT_TRUE(loop.IsLoopThread());
}

// Windows, timers, socket watches and synchronous sends belong to the loop thread: a send from
// another thread must not turn into a post, since its parameter may point to the sender's stack.
TEST(PollEventLoopDeathTest, LoopThreadOnlyCallsFromAnotherThreadEndTheProgram) {
  // The threadsafe style runs the death check in a fresh process, which gtest needs once the test
  // has started threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char* pszName;
    std::function<void(CEventLoop&, HWND)> call;
  };
  const Case cases[] = {
      {"CreateWindow", [](CEventLoop& l, HWND) { l.CreateWindow(nullptr); }},
      {"SetTimer", [](CEventLoop& l, HWND h) { l.SetTimer(h, 1, 100); }},
      {"WatchSocket", [](CEventLoop& l, HWND h) { l.WatchSocket(0, h, WM_USER); }},
      {"SendMessage", [](CEventLoop& l, HWND h) { l.SendMessage(h, WM_USER, 0, 0); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pszName);
    CPollEventLoop loop;
    CRecorder target(loop);
    HWND hWnd = loop.CreateWindow(&target);
    EXPECT_DEATH(std::thread([&] { c.call(loop, hWnd); }).join(),
                 std::string("CEventLoop::") + c.pszName + ": called outside the loop thread");
    // The same call is made on the loop thread afterwards and has to return normally.
    c.call(loop, hWnd);  // on the loop thread: fine
  }
}
