/*
 * A frameless line edit on the skin's face colour, painted in three passes: the face fill, the
 * line edit's own drawing of text and cursor, then a one-pixel frame.
 */
#include "ui/skin/SkinEdit.h"

#include <QPainter>

#include "ui/skin/ControlId.h"
#include "ui/skin/SkinAccessible.h"
#include "ui/skin/SkinPalette.h"

CSkinEdit::CSkinEdit(QWidget* pParent, int nId) : QLineEdit(pParent) {
  SkinAccessible::Install();
  SetDlgCtrlID(this, nId);
  setFrame(false);
  setTextMargins(2, 0, 2, 0);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Base, SkinPalette::kFaceBackground);
  palette.setColor(QPalette::Text, Qt::black);
  setPalette(palette);
}

void CSkinEdit::paintEvent(QPaintEvent* pEvent) {
  {
    // The scope ends this painter before the base class opens its own, since only one painter can
    // be active on a widget at a time.
    QPainter painter(this);
    painter.fillRect(rect(), SkinPalette::kFaceBackground);
  }
  QLineEdit::paintEvent(pEvent);
  QPainter painter(this);
  painter.setPen(SkinPalette::kEditFrame);
  painter.setBrush(Qt::NoBrush);
  // With a one-pixel pen, drawRect reaches one pixel past the rectangle's right and bottom edges,
  // so the rectangle shrinks by one: a 100 by 20 widget is framed from (0,0) to (99,19).
  painter.drawRect(rect().adjusted(0, 0, -1, -1));
}
