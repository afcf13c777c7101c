/*
 * Draws a slider as a thumb picture over a channel picture or a plain line, and turns presses,
 * drags and keys into positions. Every move by the user goes through UserMove, which clamps
 * through SetPos and emits ValueChanged only on a real change. m_nSettledPos is taken when a
 * press, a key or SetPosByUser begins, and Settle compares against it to emit ValueSettled once
 * per gesture. ThumbRect and PosAt map between positions and pixels along the channel in opposite
 * directions, and both depend on the thumb size and the orientation.
 */
#include "ui/skin/SkinSlider.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

#include "ui/skin/ControlId.h"
#include "ui/skin/FocusMark.h"
#include "ui/skin/SkinAccessible.h"
#include "ui/skin/SkinImage.h"
#include "ui/skin/SkinLabel.h"
#include "ui/skin/SkinPalette.h"

CSkinSlider::CSkinSlider(QWidget* pParent, int nId) : QWidget(pParent) {
  SkinAccessible::Install();
  SetDlgCtrlID(this, nId);
  setFocusPolicy(Qt::StrongFocus);
}

void CSkinSlider::Attach(QWidget* pPlaceholder, int nMin, int nMax) {
  if (pPlaceholder) {
    // The slider takes over the placeholder's id, and the placeholder is left with 0.
    SetDlgCtrlID(this, GetDlgCtrlID(pPlaceholder));
    SetDlgCtrlID(pPlaceholder, 0);
    setParent(pPlaceholder->parentWidget());
    setGeometry(pPlaceholder->geometry());
    pPlaceholder->hide();
    show();
  }
  SetRange(nMin, nMax);
}

void CSkinSlider::SetRange(int nMin, int nMax) {
  m_nMin = nMin;
  // A max below min collapses the range to min, so SetRange(5, 2) gives [5, 5]; the position is
  // then clamped into the new range.
  m_nMax = std::max(nMin, nMax);
  SetPos(m_nPos);
}

void CSkinSlider::SetPos(int nPos) {
  m_nPos = std::clamp(nPos, m_nMin, m_nMax);
  ShowValue();
  update();
}

void CSkinSlider::SetPosByUser(int nPos) {
  if (!isEnabled()) return;
  // Recording the starting position first lets Settle report the move as a key step does. A
  // disabled slider ignores the call.
  m_nSettledPos = m_nPos;
  UserMove(nPos);
  Settle();
}

void CSkinSlider::SetImages(const QString& szThumb, const QString& szChannel) {
  m_bmpThumb = SkinImage(szThumb);
  m_bmpChannel = szChannel.isEmpty() ? QPixmap() : SkinImage(szChannel);
  update();
}

void CSkinSlider::SetValueLabel(CSkinLabel* pLabel) {
  m_pValueLabel = pLabel;
  ShowValue();
}

void CSkinSlider::ShowValue() {
  if (m_pValueLabel) m_pValueLabel->SetText(QString::asprintf("%d", m_nPos));
}

QSize CSkinSlider::ThumbSize() const {
  if (!m_bmpThumb.isNull()) return LogicalSize(m_bmpThumb);
  return IsVertical() ? QSize(width(), 12) : QSize(10, height());
}

QRect CSkinSlider::ThumbRect() const {
  const QSize thumb = ThumbSize();
  const int nRange = m_nMax - m_nMin;
  const int nTravel = (IsVertical() ? height() - thumb.height() : width() - thumb.width());
  // The product is taken in 64 bits, so a wide range times the travel cannot overflow. With range
  // 0..100, height 112 and a 12-pixel thumb the travel is 100, so position 50 puts the thumb at
  // 50.
  const int nOffset =
      nRange == 0 ? 0 : static_cast<int>((static_cast<int64_t>(m_nPos - m_nMin) * nTravel) / nRange);
  if (IsVertical()) return {QPoint((width() - thumb.width()) / 2, nOffset), thumb};
  return {QPoint(nOffset, (height() - thumb.height()) / 2), thumb};
}

// The position whose thumb starts at the given point along the channel (rounded to the nearest).
int CSkinSlider::PosAt(QPoint point) const {
  const QSize thumb = ThumbSize();
  const int nTravel = IsVertical() ? height() - thumb.height() : width() - thumb.width();
  const int nAlong = IsVertical() ? point.y() : point.x();
  // A channel no longer than the thumb leaves nowhere to move it, so any point maps to the
  // minimum.
  if (nTravel <= 0) return m_nMin;
  const int64_t nRange = m_nMax - m_nMin;
  const int64_t nClamped = std::clamp(nAlong, 0, nTravel);
  // Adding half the travel rounds to the nearest position: with travel 100, range 0..10 and y 34
  // this gives (340 + 50) / 100 = 3.
  return m_nMin + static_cast<int>((nClamped * nRange + nTravel / 2) / nTravel);
}

void CSkinSlider::UserMove(int nPos) {
  const int nOld = m_nPos;
  SetPos(nPos);
  if (m_nPos != nOld) Q_EMIT ValueChanged(GetDlgCtrlID(this), m_nPos);
}

void CSkinSlider::Settle() {
  if (m_nPos != m_nSettledPos) Q_EMIT ValueSettled(GetDlgCtrlID(this), m_nPos);
}

void CSkinSlider::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (!m_bmpChannel.isNull()) {
    painter.drawPixmap(rect(), m_bmpChannel);
  } else {
    painter.setPen(QPen(isEnabled() ? SkinPalette::kAccent : SkinPalette::kEmbossDark, 2));
    if (IsVertical())
      painter.drawLine(width() / 2, 2, width() / 2, height() - 2);
    else
      painter.drawLine(2, height() / 2, width() - 2, height() / 2);
  }
  const QRect thumb = ThumbRect();
  if (!m_bmpThumb.isNull())
    painter.drawPixmap(thumb, m_bmpThumb);
  else
    painter.fillRect(thumb, isEnabled() ? SkinPalette::kText : SkinPalette::kEmbossDark);
  if (hasFocus()) DrawFocusMark(painter, rect());
}

void CSkinSlider::mousePressEvent(QMouseEvent* pEvent) {
  if (!isEnabled() || pEvent->button() != Qt::LeftButton) return;
  const QPoint point = pEvent->position().toPoint();
  const QRect thumb = ThumbRect();
  // The press starts a gesture and the release settles against this position, so a press that ends
  // where it began emits no ValueSettled.
  m_nSettledPos = m_nPos;
  if (thumb.contains(point)) {
    m_nGrabOffset = IsVertical() ? point.y() - thumb.y() : point.x() - thumb.x();
  } else {
    // The thumb jumps so that its centre sits under the pointer, and can be dragged on from there.
    m_nGrabOffset = IsVertical() ? thumb.height() / 2 : thumb.width() / 2;
    UserMove(PosAt(point - (IsVertical() ? QPoint(0, m_nGrabOffset) : QPoint(m_nGrabOffset, 0))));
  }
  m_bDragging = true;
}

void CSkinSlider::mouseMoveEvent(QMouseEvent* pEvent) {
  if (!m_bDragging) return;
  const QPoint point = pEvent->position().toPoint();
  UserMove(PosAt(point - (IsVertical() ? QPoint(0, m_nGrabOffset) : QPoint(m_nGrabOffset, 0))));
}

void CSkinSlider::mouseReleaseEvent(QMouseEvent*) {
  if (!m_bDragging) return;
  m_bDragging = false;
  Settle();
}

void CSkinSlider::keyPressEvent(QKeyEvent* pEvent) {
  if (!isEnabled()) return;
  m_nSettledPos = m_nPos;
  switch (pEvent->key()) {
    case Qt::Key_PageUp:
      UserMove(m_nPos - m_nPage);
      // PageStep goes out even when the position is already at its end and UserMove changed
      // nothing.
      Q_EMIT PageStep(GetDlgCtrlID(this), -1);
      break;
    case Qt::Key_PageDown:
      UserMove(m_nPos + m_nPage);
      Q_EMIT PageStep(GetDlgCtrlID(this), +1);
      break;
    case Qt::Key_End:
      UserMove(m_nMax);
      break;
    case Qt::Key_Home:
      UserMove(m_nMin);
      break;
    case Qt::Key_Right:
    case Qt::Key_Down:
      UserMove(m_nPos + 1);
      break;
    case Qt::Key_Left:
    case Qt::Key_Up:
      UserMove(m_nPos - 1);
      break;
    default:
      // Other keys go to the base class without Settle.
      return QWidget::keyPressEvent(pEvent);
  }
  Settle();
}
