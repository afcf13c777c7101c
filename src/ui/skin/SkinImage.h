#pragma once
// Skin pictures: files named by relative paths such as "PictureSkin\\Btn_Set.jpg", and the built-in
// backgrounds looked up by number. A path is tried as given (relative to the current folder), then
// inside the program's folder; backslashes count as '/'. On a high-density screen a "name@2x.jpg"
// beside the file is preferred and drawn at the same logical size.
#include <QPixmap>
#include <QSize>
#include <QString>

// The file a skin path names, or an empty text when neither place has it.
QString ResolveSkinPath(const QString& szPath);
// The decoded picture (device-pixel ratio set for the @2x variant); null when missing or unreadable.
QPixmap SkinImage(const QString& szPath);
// The picture of a built-in background number (443 to 484); null for an unknown number.
QPixmap SkinBackground(int nNumber);
// Size of a built-in background; empty for an unknown number.
QSize SkinBackgroundSize(int nNumber);
// Skin path of a built-in background, e.g. "PictureSkin\\Background\\456.jpg".
QString SkinBackgroundPath(int nNumber);
// Size in logical pixels, the same for a picture and its @2x variant.
inline QSize LogicalSize(const QPixmap& pixmap) {
  return (QSizeF(pixmap.size()) / pixmap.devicePixelRatio()).toSize();
}
