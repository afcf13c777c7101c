#pragma once
// Shared by the skin kit tests: frame strips whose frames are solid, distinct colours (written as
// PNG into a scratch folder), and reading back which frame a control shows.
#include <QColor>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>
#include <array>

inline const std::array<QColor, 5> kFrameColours = {QColor(200, 0, 0), QColor(0, 200, 0), QColor(0, 0, 200),
                                                    QColor(200, 200, 0), QColor(0, 200, 200)};

class CStripFiles {
 public:
  // A strip of nFrames frames of the given size; frame k is kFrameColours[nFirstColour + k].
  QString Strip(int nFrames, QSize frame = QSize(20, 12), int nFirstColour = 0) {
    QImage image(frame.width() * nFrames, frame.height(), QImage::Format_RGB32);
    QPainter painter(&image);
    for (int k = 0; k < nFrames; ++k)
      painter.fillRect(QRect(QPoint(k * frame.width(), 0), frame),
                       kFrameColours[static_cast<size_t>(nFirstColour + k)]);
    painter.end();
    const QString szPath = m_dir.filePath(QString("strip%1.png").arg(m_nNext++));
    image.save(szPath);
    return szPath;
  }
  // A picture with a distinct colour in every pixel column and row, for checking which part is drawn.
  QString Gradient(QSize size) {
    QImage image(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
      for (int x = 0; x < size.width(); ++x) image.setPixelColor(x, y, QColor(x % 256, y % 256, 128));
    const QString szPath = m_dir.filePath(QString("gradient%1.png").arg(m_nNext++));
    image.save(szPath);
    return szPath;
  }
  QString Path(const QString& szName) const { return m_dir.filePath(szName); }

 private:
  QTemporaryDir m_dir;
  int m_nNext = 0;
};

// Index of the frame colour at a point of the control's rendering, -1 when none matches.
inline int FrameShownAt(QWidget& control, QPoint at) {
  const QColor colour = control.grab().toImage().pixelColor(at);
  for (size_t k = 0; k < kFrameColours.size(); ++k)
    if (colour == kFrameColours[k]) return static_cast<int>(k);
  return -1;
}
