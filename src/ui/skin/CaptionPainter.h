#pragma once
// Captions over skin pictures: one centred line when it fits, else word-wrapped and centred as a
// block; a disabled caption is embossed (a light copy one pixel right and down under a dark copy).
#include <QColor>
#include <QRect>
#include <QString>

class QPainter;

// Where a window title is drawn for the rectangle its window gives it: vertically centred in the
// artwork's title band (above its accent line), and at least kTitleMargin from the window's left
// edge, the margin of the title row's own controls; the width stays.
inline constexpr int kTitleMargin = 12;
QRect TitleRect(const QRect& rect);

// Text flags for a caption in the given width with the painter's font.
int CaptionFlags(const QPainter& painter, const QString& szText, int nWidth);
void DrawCaption(QPainter& painter, const QRect& rect, const QString& szText, const QColor& colour,
                 bool bDisabled);
