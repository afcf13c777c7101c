#pragma once
// Answers the modal dialog that the code under test opens: the action runs once the dialog is up
// (within a second), with the dialog as its argument.
#include <QApplication>
#include <QDialog>
#include <QEventLoop>
#include <QTimer>
#include <functional>

// Arms the answer; Answered() says whether a modal dialog appeared at all.
class CModalAnswer {
 public:
  explicit CModalAnswer(std::function<void(QDialog&)> fnAction) : m_fnAction(std::move(fnAction)) {
    m_timer.setInterval(10);
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      if (QDialog* pDialog = OpenDialog()) {
        m_timer.stop();
        m_bAnswered = true;
        m_fnAction(*pDialog);
      } else if (++m_nTicks > 100) {
        m_timer.stop();
      }
    });
    m_timer.start();
  }
  bool Answered() const { return m_bAnswered; }

  static QDialog* OpenDialog() {
    for (QWidget* pWidget : QApplication::topLevelWidgets())
      if (auto* pDialog = qobject_cast<QDialog*>(pWidget); pDialog && pDialog->isVisible()) return pDialog;
    return nullptr;
  }

 private:
  std::function<void(QDialog&)> m_fnAction;
  QTimer m_timer;
  int m_nTicks = 0;
  bool m_bAnswered = false;
};

// Runs the Qt event loop for the time.
inline void ProcessEventsFor(int nMs) {
  QEventLoop loop;
  QTimer::singleShot(nMs, &loop, &QEventLoop::quit);
  loop.exec();
}
