#pragma once
// Slider drawn from a thumb picture over a channel, horizontal or (taller than wide) vertical. It
// takes the place of a placeholder control. Pressing the thumb drags it, pressing the channel moves
// the thumb there; keys step by 1 or by the page size. Every change by the user emits ValueChanged,
// Page Up / Page Down also PageStep. ValueSettled comes once the user has let go: at the release of a
// press or drag that moved the thumb, and with every key step.
#include <QPixmap>
#include <QPointer>
#include <QWidget>

class CSkinLabel;

class CSkinSlider final : public QWidget {
  Q_OBJECT

 public:
  explicit CSkinSlider(QWidget* pParent = nullptr, int nId = 0);

  // Takes the placeholder's id, rectangle and place, hides the placeholder and sets the range.
  void Attach(QWidget* pPlaceholder, int nMin = 0, int nMax = 100);
  void SetRange(int nMin, int nMax);
  void SetPageSize(int nPage) { m_nPage = nPage; }
  // Clamped into [min, max]; no ValueChanged (the program, not the user, moved it).
  void SetPos(int nPos);
  // The user set the position another way (a screen reader's value): told as a key step is.
  void SetPosByUser(int nPos);
  int GetPos() const { return m_nPos; }
  int GetMin() const { return m_nMin; }
  int GetMax() const { return m_nMax; }
  // The user holds the thumb (a position set meanwhile would pull it from under the pointer).
  bool IsDragging() const { return m_bDragging; }
  // Thumb and channel pictures (a missing channel picture draws a thin line).
  void SetImages(const QString& szThumb, const QString& szChannel = QString());
  void Enable(bool bEnable) { setEnabled(bEnable); }
  // A label that shows the position as "%d" after every change; null for none.
  void SetValueLabel(CSkinLabel* pLabel);

  QRect ThumbRect() const;

 Q_SIGNALS:
  void ValueChanged(int nId, int nPos);
  void PageStep(int nId, int nDirection);
  void ValueSettled(int nId, int nPos);

 protected:
  void paintEvent(QPaintEvent* pEvent) override;
  void mousePressEvent(QMouseEvent* pEvent) override;
  void mouseMoveEvent(QMouseEvent* pEvent) override;
  void mouseReleaseEvent(QMouseEvent* pEvent) override;
  void keyPressEvent(QKeyEvent* pEvent) override;

 private:
  bool IsVertical() const { return height() > width(); }
  QSize ThumbSize() const;
  int PosAt(QPoint point) const;
  // Moves to the position and tells the owner when it changed.
  void UserMove(int nPos);
  void Settle();
  void ShowValue();

  int m_nMin = 0;
  int m_nMax = 100;
  int m_nPage = 20;
  int m_nPos = 0;
  QPixmap m_bmpThumb, m_bmpChannel;
  bool m_bDragging = false;
  int m_nGrabOffset = 0;  // pointer position inside the thumb while dragging
  int m_nSettledPos = 0;  // the position when the user last let go
  QPointer<CSkinLabel> m_pValueLabel;
};
