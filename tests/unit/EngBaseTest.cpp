/*
 * Tests how CEngBase fans events out to subscribed windows. Each CListener is a window created on
 * a CVirtualEventLoop, and all listeners append every message they receive to one log owned by the
 * fixture. Subscribe binds a window to an event number with its own message id and a once flag.
 * The log is checked right after Notify without running the loop, so Notify must deliver
 * synchronously. Optional onMessage hooks call back into the engine during a delivery, to check
 * changes to the list and nested Notify calls.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "platform/VirtualEventLoop.h"
#include "protocol/EngBase.h"

namespace {

// An arbitrary event number. EVENT + 1 and EVENT + 2 serve as distinct events that must never
// receive EVENT's deliveries.
constexpr uint8_t EVENT = 9;
// Two message ids, so the log shows which subscription produced each delivery.
constexpr UINT MSG_A = WM_USER + 1;
constexpr UINT MSG_B = WM_USER + 2;

// One logged delivery. The defaulted equality lets whole log vectors be compared with EXPECT_EQ.
struct Delivery {
  HWND hWnd;
  UINT uMsg;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Delivery&) const = default;
};

// Registers itself as a target window at construction. The fixture declares m_listeners after
// m_log and m_loop, so listeners are destroyed before the log they write to.
class CListener final : public IMessageTarget {
 public:
  CListener(CEventLoop& loop, std::vector<Delivery>& log) : m_log(log) { hWnd = loop.CreateWindow(this); }
  // Logs before running the hook, so a nested Notify's deliveries appear after the delivery that
  // caused them.
  LRESULT OnMessage(HWND hTarget, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    m_log.push_back({hTarget, uMsg, wParam, lParam});
    if (onMessage) onMessage();
    return 0;
  }
  HWND hWnd = NULL_HWND;
  std::function<void()> onMessage;

 private:
  std::vector<Delivery>& m_log;
};

class EngBaseTest : public ::testing::Test {
 protected:
  // Listeners live on the heap, so references already handed out stay valid when m_listeners
  // grows.
  CListener& AddListener() { return *m_listeners.emplace_back(std::make_unique<CListener>(m_loop, m_log)); }

  CVirtualEventLoop m_loop;
  // Declared after m_loop, because it is constructed from the loop.
  CEngBase m_engine{m_loop, "CEngBase"};
  std::vector<Delivery> m_log;

 private:
  std::vector<std::unique_ptr<CListener>> m_listeners;
};

TEST_F(EngBaseTest, DeliversInSubscriptionOrderToThatEventOnly) {
  CListener& a = AddListener();
  CListener& b = AddListener();
  // b subscribes before a, so the expected order b-then-a shows that delivery follows subscription
  // order, not creation order.
  m_engine.Subscribe(EVENT, b.hWnd, MSG_B, false);
  m_engine.Subscribe(EVENT, a.hWnd, MSG_A, false);
  // a's subscription to another event must not add a second EVENT delivery to a.
  m_engine.Subscribe(EVENT + 1, a.hWnd, MSG_A, false);
  m_engine.Notify(EVENT, 7, -3);
  m_engine.Notify(EVENT + 2, 1, 1);  // nobody listens
  const std::vector<Delivery> expected = {{b.hWnd, MSG_B, 7, -3}, {a.hWnd, MSG_A, 7, -3}};
  EXPECT_EQ(m_log, expected);
}

TEST_F(EngBaseTest, SecondSubscribeReplacesMessageAndOnceFlagInPlace) {
  CListener& a = AddListener();
  CListener& b = AddListener();
  m_engine.Subscribe(EVENT, a.hWnd, MSG_A, true);
  m_engine.Subscribe(EVENT, b.hWnd, MSG_A, false);
  m_engine.Subscribe(EVENT, a.hWnd, MSG_B, false);  // no longer once, new message, still first
  // Because a's entry was replaced in place with the once flag cleared, a is served first in both
  // rounds, with MSG_B.
  m_engine.Notify(EVENT, 1, 0);
  m_engine.Notify(EVENT, 2, 0);
  const std::vector<Delivery> expected = {
      {a.hWnd, MSG_B, 1, 0}, {b.hWnd, MSG_A, 1, 0}, {a.hWnd, MSG_B, 2, 0}, {b.hWnd, MSG_A, 2, 0}};
  EXPECT_EQ(m_log, expected);
}

TEST_F(EngBaseTest, OnceListenerGetsExactlyOneEvent) {
  CListener& a = AddListener();
  CListener& b = AddListener();
  m_engine.Subscribe(EVENT, a.hWnd, MSG_A, true);
  m_engine.Subscribe(EVENT, b.hWnd, MSG_B, false);
  // a is once, so it gets only w = 1; b gets w = 1, 2 and 3.
  for (WPARAM w = 1; w <= 3; ++w) m_engine.Notify(EVENT, w, 0);
  const std::vector<Delivery> expected = {
      {a.hWnd, MSG_A, 1, 0}, {b.hWnd, MSG_B, 1, 0}, {b.hWnd, MSG_B, 2, 0}, {b.hWnd, MSG_B, 3, 0}};
  EXPECT_EQ(m_log, expected);

  m_engine.Unsubscribe(EVENT, b.hWnd);
  m_engine.Unsubscribe(EVENT, b.hWnd);  // not listed any more: nothing happens
  m_engine.Notify(EVENT, 4, 0);
  // Still four entries: a left after its single delivery, and b's removal held.
  EXPECT_EQ(m_log.size(), 4u);
}

// A listener that changes the list while it is served: the windows it removes are skipped, those
// it adds wait for the next event, and a once listener that subscribes again stays listed.
TEST_F(EngBaseTest, ListenersMayChangeTheListDuringDelivery) {
  CListener& first = AddListener();
  CListener& removed = AddListener();
  CListener& onceAgain = AddListener();
  CListener& added = AddListener();
  CListener& readded = AddListener();
  m_engine.Subscribe(EVENT, first.hWnd, MSG_A, true);
  m_engine.Subscribe(EVENT, removed.hWnd, MSG_A, false);
  m_engine.Subscribe(EVENT, readded.hWnd, MSG_A, false);
  m_engine.Subscribe(EVENT, onceAgain.hWnd, MSG_A, true);
  // std::exchange returns the old flag and sets it, so the hook acts only on its first call.
  first.onMessage = [&, bDone = false]() mutable {
    if (std::exchange(bDone, true)) return;
    m_engine.Unsubscribe(EVENT, removed.hWnd);
    m_engine.Unsubscribe(EVENT, readded.hWnd);
    m_engine.Subscribe(EVENT, readded.hWnd, MSG_B, false);  // listed anew, at the end
    m_engine.Subscribe(EVENT, added.hWnd, MSG_B, false);
  };
  onceAgain.onMessage = [&, bDone = false]() mutable {
    if (std::exchange(bDone, true)) return;
    m_engine.Subscribe(EVENT, onceAgain.hWnd, MSG_B, false);
  };
  // first is served and dropped as once; removed and readded are taken off before their turn;
  // readded and added are appended after the current walk; onceAgain is served.
  m_engine.Notify(EVENT, 1, 0);
  const std::vector<Delivery> firstRound = {{first.hWnd, MSG_A, 1, 0}, {onceAgain.hWnd, MSG_A, 1, 0}};
  EXPECT_EQ(m_log, firstRound);

  m_log.clear();
  m_engine.Notify(EVENT, 2, 0);
  // onceAgain comes last: its once entry was taken off when it was served, so its Subscribe from
  // the hook listed it anew, behind readded and added.
  const std::vector<Delivery> secondRound = {
      {readded.hWnd, MSG_B, 2, 0}, {added.hWnd, MSG_B, 2, 0}, {onceAgain.hWnd, MSG_B, 2, 0}};
  EXPECT_EQ(m_log, secondRound);
}

TEST_F(EngBaseTest, NotifyFromInsideDeliveryServesOnceListenerOnlyOnce) {
  CListener& once = AddListener();
  CListener& nested = AddListener();
  m_engine.Subscribe(EVENT, nested.hWnd, MSG_B, false);
  m_engine.Subscribe(EVENT, once.hWnd, MSG_A, true);
  nested.onMessage = [&, bDone = false]() mutable {
    if (std::exchange(bDone, true)) return;
    m_engine.Notify(EVENT, 2, 0);
  };
  // nested is served first and notifies w = 2 from inside. That inner round serves nested and then
  // once. once is then gone, so the outer round never reaches it with w = 1.
  m_engine.Notify(EVENT, 1, 0);
  const std::vector<Delivery> expected = {
      {nested.hWnd, MSG_B, 1, 0}, {nested.hWnd, MSG_B, 2, 0}, {once.hWnd, MSG_A, 2, 0}};
  EXPECT_EQ(m_log, expected);
}

}  // namespace
