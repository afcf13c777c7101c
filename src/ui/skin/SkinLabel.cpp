/*
 * A label widget that paints its text over the slice of a borrowed background pixmap lying under
 * it, or over the face colour when there is none. Setting the text also renames the buddy control
 * and raises a NameChanged event for screen readers. SetFormat keeps only a pointer to the
 * background, so that pixmap must outlive the label or be replaced first.
 */
#include "ui/skin/SkinLabel.h"

#include <QAccessible>
#include <QPainter>

#include "lang/LanguageTable.h"
#include "ui/UiText.h"
#include "ui/skin/ControlId.h"
#include "ui/skin/SkinAccessible.h"
#include "ui/skin/SkinPalette.h"

CSkinLabel::CSkinLabel(QWidget* pParent, int nId) : QWidget(pParent) {
  SkinAccessible::Install();
  SetDlgCtrlID(this, nId);
}

void CSkinLabel::SetFormat(const QFont& font, unsigned uFormat, const QPixmap* pBackground) {
  setFont(font);
  m_uFormat = uFormat;
  m_pBackground = pBackground;
  update();
}

void CSkinLabel::SetText(const QString& szText) {
  // Longer text is cut to kMaxText characters, not rejected.
  m_szText = szText.left(kMaxText);
  update();
  if (m_pBuddy) m_pBuddy->setAccessibleName(m_szText);
  QAccessibleEvent event(this, QAccessible::NameChanged);
  QAccessible::updateAccessibility(&event);
}

void CSkinLabel::SetBuddy(QWidget* pControl) {
  m_pBuddy = pControl;
  if (m_pBuddy) m_pBuddy->setAccessibleName(m_szText);
}

QString CSkinLabel::AccessibleText() const {
  // With no caption, or a caption with empty text, only this label's text is read; otherwise the
  // two are joined by one space, as in "Speed 12".
  if (!m_pCaption || m_pCaption->Text().isEmpty()) return m_szText;
  return m_pCaption->Text() + QLatin1Char(' ') + m_szText;
}

void CSkinLabel::SetText(const std::u16string& szText) { SetText(ToQString(szText)); }

void CSkinLabel::SetText(const char* pszText) {
  // A null pointer counts as empty text.
  SetText(ToQString(CameraTextToWide(pszText ? pszText : "")));
}

void CSkinLabel::SetTextColour(QColor colour) {
  m_textColour = colour;
  update();
}

int CSkinLabel::QtFlags(unsigned uFormat) {
  // DT_CENTER wins when both it and DT_RIGHT are set; with neither, text is left-aligned.
  int nFlags = uFormat & DT_CENTER ? Qt::AlignHCenter : uFormat & DT_RIGHT ? Qt::AlignRight : Qt::AlignLeft;
  if (uFormat & DT_SINGLELINE) {
    nFlags |= Qt::TextSingleLine | (uFormat & DT_VCENTER  ? Qt::AlignVCenter
                                    : uFormat & DT_BOTTOM ? Qt::AlignBottom
                                                          : Qt::AlignTop);
  } else {
    // Without DT_SINGLELINE the vertical flags are ignored and the text always starts at the top.
    nFlags |= Qt::AlignTop | (uFormat & DT_WORDBREAK ? Qt::TextWordWrap : 0);
  }
  return nFlags;
}

void CSkinLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  if (m_pBackground && !m_pBackground->isNull() && parentWidget()) {
    const qreal dRatio = m_pBackground->devicePixelRatio();
    // The source is the label's place in its parent, scaled by the picture's ratio: a label at
    // (10,20) over an @2x picture reads from pixel (20,40). This matches only while the background
    // is drawn at the parent's origin.
    const QRectF source(QPointF(pos()) * dRatio, QSizeF(size()) * dRatio);
    painter.drawPixmap(QRectF(rect()), *m_pBackground, source);
  } else {
    painter.fillRect(rect(), SkinPalette::kFaceBackground);
  }
  painter.setPen(m_textColour);
  painter.drawText(rect(), QtFlags(m_uFormat), m_szText);
}
