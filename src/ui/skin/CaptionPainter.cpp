/*
 * Lays out and draws skin captions. CaptionFlags chooses one centred line or word-wrapped text
 * from the painter's current font, so set the font before calling it or DrawCaption.
 */
#include "ui/skin/CaptionPainter.h"

#include <QFontMetrics>
#include <QPainter>

#include "ui/skin/SkinBackgrounds.h"
#include "ui/skin/SkinPalette.h"

QRect TitleRect(const QRect& rect) {
  return {std::max(rect.x(), kTitleMargin), 0, rect.width(), kSkinTitleBand - kSkinTitleAccent};
}

int CaptionFlags(const QPainter& painter, const QString& szText, int nWidth) {
  const bool bFits = QFontMetrics(painter.font()).horizontalAdvance(szText) <= nWidth;
  return Qt::AlignCenter | (bFits ? Qt::TextSingleLine : Qt::TextWordWrap);
}

void DrawCaption(QPainter& painter, const QRect& rect, const QString& szText, const QColor& colour,
                 bool bDisabled) {
  // An empty caption paints nothing, not even the embossed copy.
  if (szText.isEmpty()) return;
  const int nFlags = CaptionFlags(painter, szText, rect.width());
  if (bDisabled) {
    painter.setPen(SkinPalette::kEmbossLight);
    painter.drawText(rect.translated(1, 1), nFlags, szText);
    painter.setPen(SkinPalette::kEmbossDark);
  } else {
    painter.setPen(colour);
  }
  painter.drawText(rect, nFlags, szText);
}
