/*
 * Draws the focus mark as a solid accent outline on the rectangle's edge and a dotted
 * text-coloured one a pixel inside, then restores the painter.
 */
#include "ui/skin/FocusMark.h"

#include <QPainter>
#include <QPen>

#include "ui/skin/SkinPalette.h"

void DrawFocusMark(QPainter& painter, const QRect& rect) {
  painter.save();
  painter.setBrush(Qt::NoBrush);
  painter.setPen(QPen(SkinPalette::kAccent, 1, Qt::SolidLine));
  painter.drawRect(rect.adjusted(0, 0, -1, -1));
  painter.setPen(QPen(SkinPalette::kText, 1, Qt::DotLine));
  painter.drawRect(rect.adjusted(1, 1, -2, -2));
  painter.restore();
}
