#pragma once
// The colours the kit draws with itself (the artwork carries its own). One accent on dark slate.
#include <QColor>

namespace SkinPalette {
inline const QColor kSurface(0x26, 0x2D, 0x38);
inline const QColor kBalloon(0x31, 0x3A, 0x48);
inline const QColor kText(0xEE, 0xF1, 0xF5);      // on slate
inline const QColor kCardText(0x1E, 0x25, 0x30);  // on the light content panels
inline const QColor kAccent(0x2F, 0x9B, 0xE8);
inline const QColor kFaceBackground(255, 255, 255);  // label and combo faces
inline const QColor kEditFrame(77, 80, 87);
inline const QColor kEmbossLight(255, 255, 255);
inline const QColor kEmbossDark(128, 128, 128);
inline const QColor kScrollTrack(0x1C, 0x22, 0x2B);  // behind a scroll thumb, as the list it scrolls
// Lists on slate: rows, the row under the pointer, the row clicked last, the bar of the active row.
inline const QColor kListBackground(0x1C, 0x22, 0x2B);
inline const QColor kListText(214, 220, 236);
inline const QColor kListHover(0x2C, 0x35, 0x44);
inline const QColor kListCurrent(0x1F, 0x4A, 0x70);
inline const QColor kListActiveText(255, 210, 80);
inline const QColor kListTreeLine(0x5A, 0x66, 0x78);
}  // namespace SkinPalette
