#pragma once
// The mark the kit draws on the control that has the keyboard focus: a dotted accent frame just
// inside the given rectangle, visible on the dark slate and on the light panels alike.
#include <QRect>

class QPainter;

void DrawFocusMark(QPainter& painter, const QRect& rect);
