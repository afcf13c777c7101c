/*
 * Builds a vertical scroll bar from two repeating skin buttons and a slider laid out between them.
 * The buttons move the position by one through Step, and the slider's own drags and pages are
 * passed on. Both paths emit ValueChanged with only the new position, while SetPos and SetRange
 * move or bound the position silently. Neither the bar nor its parts take the keyboard focus.
 */
#include "ui/skin/SkinScrollBar.h"

#include <QPainter>

#include "lang/TextIds.h"
#include "ui/skin/SkinAccessible.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/SkinPalette.h"
#include "ui/skin/SkinSlider.h"

namespace {
constexpr int kRepeatDelay_ms = 300;
constexpr int kRepeatInterval_ms = 60;
}  // namespace

CSkinScrollBar::CSkinScrollBar(QWidget* pParent)
    : QWidget(pParent),
      m_pUp(new CSkinButton(this)),
      m_pDown(new CSkinButton(this)),
      m_pSlider(new CSkinSlider(this)) {
  m_pUp->SetImage(kUpPicture, 3, 0);
  m_pDown->SetImage(kDownPicture, 3, 0);
  m_pSlider->SetImages(kThumbPicture);
  // The control it scrolls takes the keys; the bar is for the mouse and for screen readers.
  m_pSlider->setFocusPolicy(Qt::NoFocus);
  SkinAccessible::SetAccessibleNameId(*this, IDS_A11Y_SCROLLBAR);
  SkinAccessible::SetAccessibleNameId(*m_pUp, IDS_A11Y_SCROLL_UP);
  SkinAccessible::SetAccessibleNameId(*m_pDown, IDS_A11Y_SCROLL_DOWN);
  SkinAccessible::SetAccessibleNameId(*m_pSlider, IDS_A11Y_SCROLL_POSITION);
  // Held down, a button repeats its click, first after 300 ms and then every 60 ms, each repeat a
  // step of one.
  for (CSkinButton* pButton : {m_pUp, m_pDown}) {
    pButton->setAutoRepeat(true);
    pButton->setAutoRepeatDelay(kRepeatDelay_ms);
    pButton->setAutoRepeatInterval(kRepeatInterval_ms);
    pButton->setFocusPolicy(Qt::NoFocus);
  }
  connect(m_pUp, &CSkinButton::clicked, this, [this] { Step(-1); });
  connect(m_pDown, &CSkinButton::clicked, this, [this] { Step(+1); });
  // The slider's id is dropped and the owner gets only the position.
  connect(m_pSlider, &CSkinSlider::ValueChanged, this, [this](int, int nPos) { Q_EMIT ValueChanged(nPos); });
  setFixedWidth(kWidth);
  SetRange(0, 0);
}

void CSkinScrollBar::SetRange(int nMin, int nMax) {
  m_pSlider->SetRange(nMin, nMax);
  // With nothing to scroll the buttons stay, disabled, and the thumb goes.
  const bool bScrolls = nMax > nMin;
  m_pUp->setEnabled(bScrolls);
  m_pDown->setEnabled(bScrolls);
  m_pSlider->setEnabled(bScrolls);
  m_pSlider->setVisible(bScrolls);
}

void CSkinScrollBar::SetPageSize(int nPage) { m_pSlider->SetPageSize(nPage); }

void CSkinScrollBar::SetPos(int nPos) { m_pSlider->SetPos(nPos); }

int CSkinScrollBar::GetPos() const { return m_pSlider->GetPos(); }

int CSkinScrollBar::GetMax() const { return m_pSlider->GetMax(); }

// SetPos clamps, so a step past either end leaves the position as it was and emits nothing: at 0
// in a range 0..5, Step(-1) stays at 0.
void CSkinScrollBar::Step(int nDelta) {
  const int nOld = GetPos();
  SetPos(nOld + nDelta);
  if (GetPos() != nOld) Q_EMIT ValueChanged(GetPos());
}

void CSkinScrollBar::resizeEvent(QResizeEvent*) {
  const int nButton = m_pUp->height();
  m_pUp->move((width() - m_pUp->width()) / 2, 0);
  m_pDown->move((width() - m_pDown->width()) / 2, height() - m_pDown->height());
  // The slider fills the height between the two buttons, and never goes below zero when the bar is
  // shorter than both buttons together.
  m_pSlider->setGeometry(0, nButton, width(), std::max(0, height() - nButton - m_pDown->height()));
}

void CSkinScrollBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), SkinPalette::kScrollTrack);
}
