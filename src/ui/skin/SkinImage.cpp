/*
 * Turns skin path names into files and decoded pixmaps. ResolveSkinPath finds the file, and
 * SkinImage loads it, preferring an @2x sibling on a high-density screen and falling back to the
 * plain file. Numbered backgrounds are checked against the kSkinBackgrounds table before their
 * path is built and loaded through SkinImage.
 */
#include "ui/skin/SkinImage.h"

#include <QFileInfo>
#include <QGuiApplication>
#include <QImageReader>

#include "log/DebugLog.h"
#include "platform/Paths.h"
#include "ui/skin/SkinBackgrounds.h"

namespace {
QString HighDensityVariant(const QString& szFile) {
  const int nDot = szFile.lastIndexOf('.');
  return nDot < 0 ? szFile + "@2x" : szFile.left(nDot) + "@2x" + szFile.mid(nDot);
}

QPixmap ReadPicture(const QString& szFile, qreal dRatio) {
  QImageReader reader(szFile);
  const QImage image = reader.read();
  if (image.isNull()) {
    VLOG(1, "SkinImage: cannot read %s: %s", qPrintable(szFile), qPrintable(reader.errorString()));
    return {};
  }
  QPixmap pixmap = QPixmap::fromImage(image);
  // A ratio of 2 makes the pixmap draw at half its pixel size, so LogicalSize is the same as the
  // plain file's.
  pixmap.setDevicePixelRatio(dRatio);
  return pixmap;
}
}  // namespace

QString ResolveSkinPath(const QString& szPath) {
  if (szPath.isEmpty()) return {};
  QString szRelative = szPath;
  szRelative.replace('\\', '/');
  if (QFileInfo(szRelative).isFile()) return szRelative;
  const QString szBeside =
      QString::fromStdString((Paths::ProgramDir() / szRelative.toStdString()).lexically_normal().string());
  return QFileInfo(szBeside).isFile() ? szBeside : QString();
}

QPixmap SkinImage(const QString& szPath) {
  const QString szFile = ResolveSkinPath(szPath);
  if (szFile.isEmpty()) {
    VLOG(1, "SkinImage: no picture %s", qPrintable(szPath));
    return {};
  }
  if (qGuiApp && qGuiApp->devicePixelRatio() > 1.0) {
    const QString szDense = HighDensityVariant(szFile);
    if (QFileInfo(szDense).isFile()) {
      QPixmap dense = ReadPicture(szDense, 2.0);
      // An @2x file that cannot be decoded falls back to the plain picture.
      if (!dense.isNull()) return dense;
    }
  }
  return ReadPicture(szFile, 1.0);
}

QSize SkinBackgroundSize(int nNumber) {
  for (const SkinBackgroundEntry& entry : kSkinBackgrounds)
    if (entry.nNumber == nNumber) return {entry.nWidth, entry.nHeight};
  return {};
}

// The backslashes are turned into '/' by ResolveSkinPath when SkinImage loads this path.
QString SkinBackgroundPath(int nNumber) { return QString("PictureSkin\\Background\\%1.jpg").arg(nNumber); }

QPixmap SkinBackground(int nNumber) {
  // Only numbers listed in the table are loaded; the file's real size is not compared with the
  // table's.
  if (SkinBackgroundSize(nNumber).isEmpty()) {
    VLOG(1, "SkinBackground: unknown picture number %d", nNumber);
    return {};
  }
  return SkinImage(SkinBackgroundPath(nNumber));
}
