/*
 * Implements the check box. m_bChecked picks the selected or unselected strip, and the hover,
 * pressed and enabled state pick its frame through FrameIndex. A mouse press and release, or
 * Space, end in Click, which inverts the check and emits clicked(). SetCheck on its own changes
 * the state without the signal but still tells screen readers. The text sits to the right of the
 * box and wraps only when it does not fit on one line.
 */
#include "ui/skin/SkinCheckBox.h"

#include <QAccessible>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include "lang/LanguageTable.h"
#include "ui/UiText.h"
#include "ui/skin/CaptionPainter.h"
#include "ui/skin/ControlId.h"
#include "ui/skin/FocusMark.h"
#include "ui/skin/SkinAccessible.h"
#include "ui/skin/SkinImage.h"
#include "ui/skin/SkinPalette.h"

namespace {
// The number of pixels between the box picture's right edge and the text.
constexpr int kTextGap = 2;
}

CSkinCheckBox::CSkinCheckBox(QWidget* pParent, int nId)
    : QWidget(pParent), m_textColour(SkinPalette::kCardText) {
  SkinAccessible::Install();
  SetDlgCtrlID(this, nId);
  setFocusPolicy(Qt::StrongFocus);
}

void CSkinCheckBox::SetImages(const QString& szSelected, const QString& szUnselected, int nFrames) {
  m_selected = CFrameStrip(SkinImage(szSelected), nFrames);
  m_unselected = CFrameStrip(SkinImage(szUnselected), nFrames);
  update();
}

void CSkinCheckBox::SetCheck(bool bChecked) {
  // Setting the same state again sends neither a repaint nor an accessibility event.
  if (m_bChecked == bChecked) return;
  m_bChecked = bChecked;
  update();
  QAccessible::State changed;
  changed.checked = true;
  QAccessibleStateChangeEvent event(this, changed);
  QAccessible::updateAccessibility(&event);
}

void CSkinCheckBox::Click() {
  if (!isEnabled()) return;
  SetCheck(!m_bChecked);
  Q_EMIT clicked();
}

void CSkinCheckBox::SetText(const QString& szText) {
  m_szText = szText;
  update();
  QAccessibleEvent event(this, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&event);
}

void CSkinCheckBox::SetText(const std::u16string& szText) { SetText(ToQString(szText)); }

void CSkinCheckBox::SetText(const char* pszText) {
  // A null pointer is taken as empty text.
  SetText(ToQString(CameraTextToWide(pszText ? pszText : "")));
}

void CSkinCheckBox::SetTextColour(QColor colour) {
  m_textColour = colour;
  update();
}

QRect CSkinCheckBox::ImageRect() const {
  const CFrameStrip& strip = CurrentStrip();
  if (strip.IsNull()) return {};
  const QSize frame = strip.FrameSize();
  // The box is centred vertically. For example, a height of 20 and a 13-pixel frame put the box at
  // y 3. With no strip, the empty rect lets the text start at x 0.
  return {QPoint(0, (height() - frame.height()) / 2), frame};
}

QRect CSkinCheckBox::TextRect() const {
  // With a 13-pixel-wide box, right() is 12, so the text starts at 12 + 1 + 2 = 15.
  const int nLeft = ImageRect().isNull() ? 0 : ImageRect().right() + 1 + kTextGap;
  return {nLeft, 0, width() - nLeft, height()};
}

void CSkinCheckBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  CurrentStrip().Draw(painter, ImageRect().topLeft(), CurrentFrameIndex());
  const QRect textRect = TextRect();
  // The text is drawn on one line when it fits; otherwise it wraps at words inside the text rect.
  const bool bFits = QFontMetrics(font()).horizontalAdvance(m_szText) <= textRect.width();
  painter.setPen(m_textColour);
  painter.drawText(
      textRect, Qt::AlignLeft | Qt::AlignVCenter | (bFits ? Qt::TextSingleLine : Qt::TextWordWrap), m_szText);
  if (hasFocus()) DrawFocusMark(painter, rect());
}

void CSkinCheckBox::mousePressEvent(QMouseEvent* pEvent) {
  if (pEvent->button() != Qt::LeftButton || !isEnabled()) return;
  // A press registers only when the box is enabled; the release then checks m_bPressed.
  m_bPressed = true;
  update();
}

void CSkinCheckBox::mouseReleaseEvent(QMouseEvent* pEvent) {
  if (pEvent->button() != Qt::LeftButton || !m_bPressed) return;
  m_bPressed = false;
  // The click counts only if the release is inside the widget. Releasing outside just clears the
  // pressed look.
  if (rect().contains(pEvent->position().toPoint())) Click();
  update();
}

void CSkinCheckBox::keyPressEvent(QKeyEvent* pEvent) {
  // Space with any modifier goes to the base class.
  if (pEvent->key() == Qt::Key_Space && pEvent->modifiers() == Qt::NoModifier) return Click();
  QWidget::keyPressEvent(pEvent);
}

void CSkinCheckBox::enterEvent(QEnterEvent*) {
  m_bHover = true;
  update();
}

void CSkinCheckBox::leaveEvent(QEvent*) {
  m_bHover = false;
  update();
}
