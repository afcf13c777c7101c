#pragma once
// Captions over skin pictures: one centred line when it fits, else word-wrapped and centred as a
// block; a disabled caption is embossed (a light copy one pixel right and down under a dark copy).
#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

// Text flags for a caption in the given width with the painter's font.
int CaptionFlags(const QPainter& painter, const QString& szText, int nWidth);
void DrawCaption(QPainter& painter, const QRect& rect, const QString& szText, const QColor& colour, bool bDisabled);
