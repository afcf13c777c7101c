#include "ui/skin/SkinButton.h"

#include <QApplication>
#include <QPainter>

#include "ui/UiText.h"
#include "ui/skin/CaptionPainter.h"
#include "ui/skin/ControlId.h"
#include "ui/skin/SkinImage.h"
#include "ui/skin/SkinPalette.h"

CSkinButton::CSkinButton(QWidget* pParent, int nId) : QAbstractButton(pParent) {
  SetDlgCtrlID(this, nId);
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_Hover);
  m_colours.fill(SkinPalette::kText);
}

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
}

void CSkinButton::SetCaption(const std::u16string& szCaption) { SetCaption(ToQString(szCaption)); }

QString CSkinButton::Caption() const { return m_bHasCaption ? m_szCaption : text(); }

int CSkinButton::SetColour(int nIndex, QColor colour, bool bRepaint) {
  if (nIndex < 0 || nIndex > BTNST_COLOR_FG_FOCUS) return BTNST_INVALIDINDEX;
  m_colours[static_cast<size_t>(nIndex)] = colour;
  if (bRepaint) update();
  return BTNST_OK;
}

QColor CSkinButton::Colour(int nIndex) const {
  return nIndex < 0 || nIndex > BTNST_COLOR_FG_FOCUS ? QColor() : m_colours[static_cast<size_t>(nIndex)];
}

void CSkinButton::SetTooltip(const QString& szText, bool bActivate) {
  setToolTip(bActivate ? szText : QString());
}

int CSkinButton::CurrentFrameIndex() const { return FrameIndex(m_bHover, isDown(), !isEnabled()); }

QSize CSkinButton::sizeHint() const { return m_strip.IsNull() ? QSize(75, 23) : m_strip.FrameSize(); }

void CSkinButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  m_strip.Draw(painter, QPoint(0, 0), CurrentFrameIndex());
  const bool bLit = m_bHover || isDown();
  DrawCaption(painter, rect(), Caption(), m_colours[bLit ? BTNST_COLOR_FG_IN : BTNST_COLOR_FG_OUT],
              !isEnabled());
}

// Hover only while one of the program's windows is active; both ends repaint.
void CSkinButton::enterEvent(QEnterEvent* pEvent) {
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
