#pragma once
// The one balloon of the program: a short message with an icon pointing at a control. Showing a new
// balloon replaces the old; it closes after its time, or at once when clicked, and hides while the
// window of its control is hidden.
#include <QFont>
#include <QPixmap>
#include <QPointer>
#include <QTimer>
#include <QWidget>

class CBalloonTip final : public QWidget {
  Q_OBJECT

 public:
  static constexpr int kTick_ms = 50;

  static CBalloonTip& Instance();

  // Nothing happens when the target is not visible. Width and height 0 measure the text: extent + 40
  // wide (plus the icon), + 35 high.
  void Show(QWidget* pTarget, const QString& szText, const QFont& font, const QPixmap& icon, int nWidth,
            int nHeight, int nDuration_ms);
  void Close();

  bool IsOpen() const { return m_pTarget != nullptr; }
  QWidget* Target() const { return m_pTarget; }
  int RemainingMs() const { return m_nRemaining_ms; }
  const QString& Text() const { return m_szText; }
  // One step of the balloon's 50 ms timer: counts down, closes at zero, follows the target's window.
  void OnTick();

 protected:
  void paintEvent(QPaintEvent* pEvent) override;
  void mousePressEvent(QMouseEvent* pEvent) override;

 private:
  CBalloonTip();
  void Place();

  QPointer<QWidget> m_pTarget;
  QString m_szText;
  QPixmap m_icon;
  int m_nRemaining_ms = 0;
  QTimer m_timer;
};
