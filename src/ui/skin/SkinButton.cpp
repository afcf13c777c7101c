/*
 * Implements the image push button. The hover flag, the base class's isDown() and the enabled
 * state pick a frame of the loaded strip, and the caption is drawn over it in one of six stored
 * colours. Hover comes from enter and leave events, and each change calls update() so paintEvent
 * redraws from the current state. Changes to the caption, the tooltip and the tab state are passed
 * to screen readers as Qt accessibility events.
 */
#include "ui/skin/SkinButton.h"

#include <QAccessible>
#include <QApplication>
#include <QKeyEvent>
#include <QPainter>

#include "ui/UiText.h"
#include "ui/skin/CaptionPainter.h"
#include "ui/skin/ControlId.h"
#include "ui/skin/FocusMark.h"
#include "ui/skin/SkinAccessible.h"
#include "ui/skin/SkinImage.h"
#include "ui/skin/SkinPalette.h"

// All six colours start as the kit's text colour, so a caption stays readable before any SetColour
// call. WA_Hover makes Qt repaint the button when the mouse enters or leaves it.
CSkinButton::CSkinButton(QWidget* pParent, int nId) : QAbstractButton(pParent) {
  SkinAccessible::Install();
  SetDlgCtrlID(this, nId);
  setFocusPolicy(Qt::TabFocus);
  setAttribute(Qt::WA_Hover);
  m_colours.fill(SkinPalette::kText);
}

// The third argument is ignored. A missing picture leaves the button's size as it was, and only
// the caption is drawn.
bool CSkinButton::SetImage(const QString& szPath, int nFrames, int) {
  m_strip = CFrameStrip(SkinImage(szPath), nFrames);
  if (!m_strip.IsNull()) setFixedSize(m_strip.FrameSize());
  update();
  return !m_strip.IsNull();
}

void CSkinButton::SetCaption(const QString& szCaption) {
  m_szCaption = szCaption;
  m_bHasCaption = true;
  update();
  AnnounceName();
}

void CSkinButton::SetCaption(const std::u16string& szCaption) { SetCaption(ToQString(szCaption)); }

// Until SetCaption has been called, the base class's text() serves as the caption; after that,
// even an empty caption set on purpose wins.
QString CSkinButton::Caption() const { return m_bHasCaption ? m_szCaption : text(); }

int CSkinButton::SetColour(int nIndex, QColor colour, bool bRepaint) {
  // Indices 0 to 5 are accepted. For example, 6 or -1 returns BTNST_INVALIDINDEX and changes
  // nothing.
  if (nIndex < 0 || nIndex > BTNST_COLOR_FG_FOCUS) return BTNST_INVALIDINDEX;
  m_colours[static_cast<size_t>(nIndex)] = colour;
  if (bRepaint) update();
  return BTNST_OK;
}

QColor CSkinButton::Colour(int nIndex) const {
  return nIndex < 0 || nIndex > BTNST_COLOR_FG_FOCUS ? QColor() : m_colours[static_cast<size_t>(nIndex)];
}

void CSkinButton::SetTooltip(const QString& szText, bool bActivate) {
  // Deactivating clears the tooltip text, so the text must be passed again to turn the tooltip
  // back on.
  setToolTip(bActivate ? szText : QString());
  AnnounceName();
}

void CSkinButton::SetTab(bool bSelected) {
  // The first call always reports a change, even with bSelected false, because the button only
  // becomes a tab here.
  const bool bChanged = !m_bTab || m_bSelectedTab != bSelected;
  m_bTab = true;
  m_bSelectedTab = bSelected;
  if (!bChanged) return;
  QAccessible::State changed;
  changed.selected = true;
  QAccessibleStateChangeEvent event(this, changed);
  QAccessible::updateAccessibility(&event);
}

void CSkinButton::AnnounceName() {
  QAccessibleEvent event(this, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&event);
}

int CSkinButton::CurrentFrameIndex() const { return FrameIndex(m_bHover, isDown(), !isEnabled()); }

QSize CSkinButton::sizeHint() const { return m_strip.IsNull() ? QSize(75, 23) : m_strip.FrameSize(); }

void CSkinButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  m_strip.Draw(painter, QPoint(0, 0), CurrentFrameIndex());
  // Painting uses only FG_IN and FG_OUT. Hover or press picks FG_IN.
  const bool bLit = m_bHover || isDown();
  DrawCaption(painter, rect(), Caption(), m_colours[bLit ? BTNST_COLOR_FG_IN : BTNST_COLOR_FG_OUT],
              !isEnabled());
  if (hasFocus()) DrawFocusMark(painter, rect());
}

// Enter presses the button that has the focus; Space is the base class's.
void CSkinButton::keyPressEvent(QKeyEvent* pEvent) {
  const bool bEnter = pEvent->key() == Qt::Key_Return || pEvent->key() == Qt::Key_Enter;
  // The keypad's Enter key carries KeypadModifier, so masking that flag lets both Enter keys
  // click. Any other modifier sends the key to the base class.
  if (bEnter && (pEvent->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(pEvent);
}

// Hover only while one of the program's windows is active; both ends repaint.
void CSkinButton::enterEvent(QEnterEvent* pEvent) {
  // If no window of the program is active, m_bHover stays false, so a button in a background
  // window does not light up.
  if (QApplication::activeWindow()) {
    m_bHover = true;
    update();
  }
  QAbstractButton::enterEvent(pEvent);
}

void CSkinButton::leaveEvent(QEvent* pEvent) {
  m_bHover = false;
  update();
  QAbstractButton::leaveEvent(pEvent);
}
