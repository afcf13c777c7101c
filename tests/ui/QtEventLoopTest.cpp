/*
 * Checks CQtEventLoop, which carries window-style messages (window handles, WM_TIMER, posted
 * messages and socket notifications) over the real Qt event loop. Each test registers a CRecorder
 * as a message target through CreateWindow and arms sockets, timers or posts. It then runs the
 * loop through RunBounded until a handler calls Quit. The messages recorded with their delivering
 * thread are checked only after Run returns, so every expectation sees the complete sequence.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "ui/QtEventLoop.h"

namespace {
// Both ids lie above WM_USER, so handlers can tell them apart from the WM_TIMER messages the same
// targets receive.
constexpr UINT kSocketMsg = WM_USER + 1;
constexpr UINT kPostedMsg = WM_USER + 2;

// The message is appended before onMessage runs, so inside the hook target.messages already
// includes the current message; the timer test's count of three depends on this.
class CRecorder final : public IMessageTarget {
 public:
  LRESULT OnMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    messages.push_back({uMsg, wParam, lParam, std::this_thread::get_id()});
    if (onMessage) onMessage(uMsg, wParam);
    return 0;
  }
  struct Message {
    UINT uMsg;
    WPARAM wParam;
    LPARAM lParam;
    std::thread::id thread;
  };
  std::vector<Message> messages;
  std::function<void(UINT, WPARAM)> onMessage;
};

// Every test runs the real Qt loop; a guard ends a run that would otherwise hang.
void RunBounded(CQtEventLoop& loop, int nLimit_ms = 5000) {
  // The guard is a local timer, so it stops when RunBounded returns and cannot fire into a later
  // run of the same loop.
  QTimer guard;
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [&loop] {
    ADD_FAILURE() << "the loop did not quit in time";
    loop.Quit();
  });
  guard.start(nLimit_ms);
  loop.Run();
}

// Only the exact value "1" counts; an unset or different value makes the socket test fail at its
// first assertion instead of skipping.
bool InsideIsolatedNetns() {
  const char* pszValue = std::getenv("VELMORA_NETNS");
  return pszValue != nullptr && std::string(pszValue) == "1";
}

// The address is zeroed, so port 0 lets the kernel pick a free loopback port; getsockname writes
// that port back into addr, which callers use as the sendto destination. Any failing step returns
// -1.
int BoundUdpSocket(sockaddr_in& addr) {
  const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  addr = {};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t len = sizeof addr;
  if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
    return -1;
  return fd;
}
}  // namespace

TEST(QtEventLoop, ReadableSocketIsDeliveredUntilDrainedAndStopsWhenUnwatched) {
  ASSERT_TRUE(InsideIsolatedNetns()) << "socket tests run only inside scripts/netns-run.sh";
  CQtEventLoop loop;
  CRecorder target;
  const HWND hWnd = loop.CreateWindow(&target);
  sockaddr_in rxAddr{}, txAddr{};
  const int rx = BoundUdpSocket(rxAddr);
  const int tx = BoundUdpSocket(txAddr);
  ASSERT_GE(rx, 0);
  ASSERT_GE(tx, 0);
  loop.WatchSocket(rx, hWnd, kSocketMsg);

  // Two datagrams, one read per notification: the second arrives because the first did not drain.
  std::vector<std::string> received;
  // The socket is non-blocking, so a notification with nothing queued gives a recv of -1 instead
  // of stalling the loop; exactly one datagram is read per notification.
  target.onMessage = [&](UINT uMsg, WPARAM wParam) {
    if (uMsg == WM_TIMER) {
      loop.Quit();
      return;
    }
    char buffer[64];
    const ssize_t n = recv(static_cast<int>(wParam), buffer, sizeof buffer, 0);
    if (n > 0) received.emplace_back(buffer, static_cast<size_t>(n));
    if (received.size() == 2) {
      loop.UnwatchSocket(rx);
      // A third datagram after unwatching must not be delivered; a timer ends the run.
      sendto(tx, "three", 5, 0, reinterpret_cast<sockaddr*>(&rxAddr), sizeof rxAddr);
      loop.SetTimer(hWnd, 1, 100);
    }
  };
  // A zero-delay single shot sends only once Run has started, after the socket is watched.
  QTimer::singleShot(0, [&] {
    for (const char* psz : {"one", "two"})
      sendto(tx, psz, std::char_traits<char>::length(psz), 0, reinterpret_cast<sockaddr*>(&rxAddr),
             sizeof rxAddr);
  });
  RunBounded(loop);

  EXPECT_EQ(received, (std::vector<std::string>{"one", "two"}));
  size_t nSocketMessages = 0;
  for (const auto& m : target.messages) {
    if (m.uMsg != kSocketMsg) continue;
    ++nSocketMessages;
    EXPECT_EQ(m.wParam, static_cast<WPARAM>(rx));
    EXPECT_EQ(m.lParam, static_cast<LPARAM>(FD_READ));
  }
  // Two notifications, not three: the datagram sent after UnwatchSocket is never reported.
  EXPECT_EQ(nSocketMessages, 2u);
  close(rx);
  close(tx);
}

TEST(QtEventLoop, TimersFireInDueOrderRepeatAndStopWhenKilled) {
  CQtEventLoop loop;
  CRecorder target;
  const HWND hWnd = loop.CreateWindow(&target);
  const uint64_t t0 = loop.NowMs();
  std::vector<uint64_t> firedAt;
  // A firing of timer 10 is counted with itself included, so KillTimer runs inside its third
  // delivery.
  target.onMessage = [&](UINT, WPARAM wParam) {
    firedAt.push_back(loop.NowMs() - t0);
    if (wParam == 10 && std::count_if(target.messages.begin(), target.messages.end(),
                                      [](const auto& m) { return m.wParam == 10; }) == 3)
      loop.KillTimer(hWnd, 10);
    if (wParam == 99) loop.Quit();
  };
  const std::map<WPARAM, uint64_t> periodsMs = {{10, 20}, {20, 45}, {30, 70}, {99, 300}};
  // The timers are set in the order 30, 10, 20, 99, so the first firings arriving as 10, 20, 30,
  // 99 show due order rather than set order.
  for (WPARAM id : {30, 10, 20, 99}) loop.SetTimer(hWnd, id, static_cast<uint32_t>(periodsMs.at(id)));
  RunBounded(loop);

  // First firings come in due order; the n-th firing of a timer never comes before n periods.
  std::vector<WPARAM> firstOrder;
  std::map<WPARAM, uint64_t> fired;
  for (size_t i = 0; i < target.messages.size(); ++i) {
    const WPARAM id = target.messages[i].wParam;
    EXPECT_EQ(target.messages[i].uMsg, static_cast<UINT>(WM_TIMER));
    if (++fired[id] == 1) firstOrder.push_back(id);
    // For example, the second firing of timer 20 (period 45 ms) must come at least 90 ms after t0.
    EXPECT_GE(firedAt[i], fired[id] * periodsMs.at(id)) << "timer " << id << " fired early";
  }
  EXPECT_EQ(firstOrder, (std::vector<WPARAM>{10, 20, 30, 99}));
  EXPECT_EQ(fired[10], 3u);  // killed after its third firing
  // Timer 20's third firing is due at 135 ms, well before timer 99 ends the run at 300 ms.
  EXPECT_GE(fired[20], 3u);
  EXPECT_EQ(fired[99], 1u);
  EXPECT_EQ(target.messages.back().wParam, 99u);
}

TEST(QtEventLoop, PostFromAnotherThreadWakesTheLoopAndRunsOnTheGuiThread) {
  CQtEventLoop loop;
  CRecorder target;
  const HWND hWnd = loop.CreateWindow(&target);
  target.onMessage = [&](UINT, WPARAM wParam) {
    if (wParam == 3) loop.Quit();
  };
  // No timer and no socket: only the posts can wake the idle loop.
  std::thread poster([&] {
    // The delay lets the loop become idle inside Run before any post, so the posts themselves must
    // wake it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    for (WPARAM i = 1; i <= 3; ++i) loop.PostMessage(hWnd, kPostedMsg, i, 0);
  });
  RunBounded(loop);
  poster.join();

  ASSERT_EQ(target.messages.size(), 3u);
  for (WPARAM i = 0; i < 3; ++i) {
    EXPECT_EQ(target.messages[i].uMsg, kPostedMsg);
    EXPECT_EQ(target.messages[i].wParam, i + 1);
    // Although posted from the poster thread, each message is handled on the thread that called
    // Run.
    EXPECT_EQ(target.messages[i].thread, std::this_thread::get_id());
  }
}

TEST(QtEventLoop, QuitBeforeRunReturnsAtOnceAndMessagesForDestroyedWindowsAreDropped) {
  CQtEventLoop loop;
  CRecorder kept, destroyed;
  const HWND hKept = loop.CreateWindow(&kept);
  const HWND hGone = loop.CreateWindow(&destroyed);
  loop.PostMessage(hGone, kPostedMsg, 1, 0);
  loop.SetTimer(hGone, 5, 10);
  loop.DestroyWindow(hGone);
  loop.PostMessage(hKept, kPostedMsg, 2, 0);
  // The kept window starts its own timer and quits when it fires; the destroyed one's never fires.
  kept.onMessage = [&](UINT uMsg, WPARAM) {
    if (uMsg == WM_TIMER)
      loop.Quit();
    else
      loop.SetTimer(hKept, 7, 50);
  };
  RunBounded(loop);
  EXPECT_TRUE(destroyed.messages.empty());
  ASSERT_EQ(kept.messages.size(), 2u);
  EXPECT_EQ(kept.messages[0].wParam, 2u);

  // Quit is final: a second Run returns at once without delivering.
  loop.PostMessage(hKept, kPostedMsg, 3, 0);
  // Plain Run without a guard: if Quit were not final, this call would block.
  loop.Run();
  EXPECT_EQ(kept.messages.size(), 2u);
}
