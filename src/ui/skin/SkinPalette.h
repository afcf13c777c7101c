#pragma once
// The colours the kit draws with itself (the artwork carries its own). One accent on dark slate.
#include <QColor>

namespace SkinPalette {
inline const QColor kSurface(0x26, 0x2D, 0x38);
inline const QColor kBalloon(0x31, 0x3A, 0x48);
inline const QColor kText(0xEE, 0xF1, 0xF5);       // on slate
inline const QColor kCardText(0x1E, 0x25, 0x30);  // on the light content panels
inline const QColor kAccent(0x2F, 0x9B, 0xE8);
inline const QColor kFaceBackground(255, 255, 255);  // label and combo faces
inline const QColor kEditFrame(77, 80, 87);
inline const QColor kEmbossLight(255, 255, 255);
inline const QColor kEmbossDark(128, 128, 128);
}  // namespace SkinPalette
