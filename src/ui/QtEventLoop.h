#pragma once
// The event loop of the desktop program, run on Qt's own loop: watched sockets through
// QSocketNotifier, window timers through one precise Qt timer set to the earliest due time, posted
// messages and wake-ups through queued calls. Engines, managers and windows all run on the GUI thread.
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <atomic>
#include <map>
#include <memory>

#include "platform/EventLoop.h"

class CQtEventLoop final : public CEventLoop {
 public:
  // Create on the GUI thread after the QApplication.
  CQtEventLoop();
  ~CQtEventLoop() override;

  uint64_t NowMs() const override;
  // QCoreApplication::exec until Quit; returns at once when Quit came earlier.
  void Run() override;

 protected:
  void Wake() override;

 private:
  // Delivers what is due, then follows the loop's state: Qt timer, socket notifiers, quitting.
  void Pump();
  void OnSocketReadable(int fd);
  void SyncNotifiers();
  void ScheduleTimer();

  QObject m_context;  // lives on the GUI thread; receives the queued wake-ups
  QTimer m_timer;
  std::map<int, std::unique_ptr<QSocketNotifier>> m_notifiers;
  std::atomic<bool> m_bWakePending{false};
};
