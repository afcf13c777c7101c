/*
 * Drives the base loop's posted messages, timers and sockets from Qt. Each entry point (queued
 * wake-up, timer timeout, socket notifier) first dispatches and then brings the Qt side into line
 * with the loop's state. After dispatching, Pump and OnSocketReadable both call SyncNotifiers and
 * ScheduleTimer, except when Pump finds the loop quitting, so the notifiers and the single timer
 * follow whatever the dispatch changed.
 */
#include "ui/QtEventLoop.h"

#include <QCoreApplication>
#include <algorithm>
#include <chrono>
#include <set>

CQtEventLoop::CQtEventLoop() {
  m_timer.setSingleShot(true);
  m_timer.setTimerType(Qt::PreciseTimer);
  QObject::connect(&m_timer, &QTimer::timeout, &m_context, [this] { Pump(); });
}

CQtEventLoop::~CQtEventLoop() = default;

uint64_t CQtEventLoop::NowMs() const {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void CQtEventLoop::Run() {
  AdoptCurrentThread();
  // Quit may come before Run or during the first Pump; exec is entered only when it has not.
  if (IsQuitting()) return;
  Pump();
  if (IsQuitting()) return;
  QCoreApplication::exec();
}

// Any thread: one queued call at a time is enough, since Pump delivers everything posted so far.
void CQtEventLoop::Wake() {
  if (m_bWakePending.exchange(true)) return;
  QMetaObject::invokeMethod(
      &m_context, [this] { Pump(); }, Qt::QueuedConnection);
}

void CQtEventLoop::Pump() {
  // The flag is cleared before dispatching, so a Wake posted during dispatch queues a new Pump
  // instead of being lost.
  m_bWakePending = false;
  DispatchPosted();
  DispatchTimers(NowMs());
  if (IsQuitting()) {
    QCoreApplication::quit();
    return;
  }
  SyncNotifiers();
  ScheduleTimer();
}

void CQtEventLoop::OnSocketReadable(int fd) {
  DispatchSocket(fd);
  // The window may have stopped watching (and closed) the socket while reading it.
  SyncNotifiers();
  ScheduleTimer();
  if (IsQuitting()) QCoreApplication::quit();
}

void CQtEventLoop::SyncNotifiers() {
  std::set<int> watched;
  for (const auto& [fd, watch] : WatchedSockets()) watched.insert(fd);
  // Notifiers of sockets no longer watched are destroyed. Those still watched are kept, so they
  // are not recreated on every pump.
  std::erase_if(m_notifiers, [&](const auto& n) { return watched.count(n.first) == 0; });
  for (int fd : watched) {
    if (m_notifiers.count(fd)) continue;
    auto pNotifier = std::make_unique<QSocketNotifier>(fd, QSocketNotifier::Read);
    QObject::connect(pNotifier.get(), &QSocketNotifier::activated, &m_context,
                     [this, fd] { OnSocketReadable(fd); });
    m_notifiers.emplace(fd, std::move(pNotifier));
  }
}

void CQtEventLoop::ScheduleTimer() {
  const uint64_t dueMs = NextTimerDue();
  if (dueMs == UINT64_MAX) {
    m_timer.stop();
    return;
  }
  const uint64_t nowMs = NowMs();
  // A due time already past gives a wait of 0. Waits are capped at one day because QTimer takes an
  // int count of milliseconds.
  const uint64_t waitMs = dueMs > nowMs ? dueMs - nowMs : 0;
  m_timer.start(static_cast<int>(std::min<uint64_t>(waitMs, 24 * 3600 * 1000)));
}
