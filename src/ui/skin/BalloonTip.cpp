/*
 * One frameless, always-on-top balloon, shared by the whole application, points at a target widget
 * with a text and an optional icon. Show replaces any balloon already shown, sizes and places it
 * under the target and starts a timer; each tick counts the duration down and closes the balloon
 * when it runs out or the target is gone.
 */
#include "ui/skin/BalloonTip.h"

#include <QFontMetrics>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "ui/skin/SkinAccessible.h"
#include "ui/skin/SkinImage.h"
#include "ui/skin/SkinPalette.h"

namespace {
constexpr int kPointerHeight = 10;
constexpr int kPadding = 10;
}  // namespace

CBalloonTip& CBalloonTip::Instance() {
  static CBalloonTip* s_pBalloon = new CBalloonTip;  // lives as long as the application's windows
  return *s_pBalloon;
}

CBalloonTip::CBalloonTip()
    : QWidget(nullptr, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  SkinAccessible::Install();
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TranslucentBackground);
  m_timer.setInterval(kTick_ms);
  connect(&m_timer, &QTimer::timeout, this, &CBalloonTip::OnTick);
}

void CBalloonTip::Show(QWidget* pTarget, const QString& szText, const QFont& font, const QPixmap& icon,
                       int nWidth, int nHeight, int nDuration_ms) {
  if (!pTarget || !pTarget->isVisible()) return;
  Close();
  m_pTarget = pTarget;
  m_szText = szText;
  setAccessibleName(szText);
  m_icon = icon;
  setFont(font);
  // A zero width or height means size to the text: its extent plus 40 pixels and the icon's width
  // across, plus 35 down; the pointer's 10 pixels are added in either case.
  if (nWidth == 0 || nHeight == 0) {
    const QSize extent = QFontMetrics(font).size(0, szText);
    nWidth = extent.width() + 40 + LogicalSize(icon).width();
    nHeight = extent.height() + 35;
  }
  resize(nWidth, nHeight + kPointerHeight);
  m_nRemaining_ms = nDuration_ms;
  Place();
  show();
  raise();
  m_timer.start();
}

void CBalloonTip::Close() {
  m_timer.stop();
  m_pTarget = nullptr;
  m_nRemaining_ms = 0;
  hide();
}

void CBalloonTip::OnTick() {
  m_nRemaining_ms -= kTick_ms;
  if (m_nRemaining_ms <= 0 || !m_pTarget) return Close();
  const bool bOwnerVisible = m_pTarget->window()->isVisible();
  // While the target's window is hidden the balloon hides too and the countdown keeps running;
  // when the window shows again the balloon is placed again, since the target may have moved.
  if (!bOwnerVisible && isVisible()) hide();
  if (bOwnerVisible && !isVisible()) {
    Place();
    show();
    raise();
  }
}

// Below the target, the pointer at the target's centre.
void CBalloonTip::Place() {
  const QPoint centre = m_pTarget->mapToGlobal(m_pTarget->rect().center());
  // The pointer is drawn at a quarter of the width, so moving left by width/4 puts its tip on the
  // target's centre: for a 200-pixel balloon the left edge is 50 pixels left of it.
  move(centre.x() - width() / 4, centre.y());
}

void CBalloonTip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Half-pixel offsets keep the 1-pixel outline sharp; the body starts below the pointer's 10
  // pixels.
  const QRectF body(0.5, kPointerHeight + 0.5, width() - 1.0, height() - kPointerHeight - 1.0);
  QPainterPath path;
  path.addRoundedRect(body, 6, 6);
  const qreal dTip = width() / 4.0;
  QPainterPath pointer;
  pointer.moveTo(dTip - 7, kPointerHeight + 1);
  pointer.lineTo(dTip, 0.5);
  pointer.lineTo(dTip + 7, kPointerHeight + 1);
  path = path.united(pointer);
  painter.setPen(QPen(SkinPalette::kAccent, 1));
  painter.setBrush(SkinPalette::kBalloon);
  painter.drawPath(path);

  int nTextX = kPadding;
  const QSize iconSize = LogicalSize(m_icon);
  if (!m_icon.isNull()) {
    painter.drawPixmap(
        QRect(QPoint(kPadding, static_cast<int>(body.center().y()) - iconSize.height() / 2), iconSize),
        m_icon);
    nTextX += iconSize.width() + 8;
  }
  painter.setPen(SkinPalette::kText);
  painter.drawText(QRect(nTextX, kPointerHeight, width() - nTextX - kPadding, height() - kPointerHeight),
                   Qt::AlignVCenter | Qt::AlignLeft, m_szText);
}

void CBalloonTip::mousePressEvent(QMouseEvent* pEvent) {
  if (pEvent->button() == Qt::LeftButton || pEvent->button() == Qt::RightButton) Close();
}
