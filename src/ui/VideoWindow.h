#pragma once
// The inner video window: draws the newest picture of the frame sink, scaled into its place, or
// the background picture or the waiting hint while none plays. Pictures arrive on the decoding
// thread; each is copied once into a spare image there, replaces the one still waiting (a stale
// picture is dropped, never drawn) and is drawn on the GUI thread. A double click asks for full
// screen and back; any key but T leaves full screen. Holding T talks to the camera while it is held.
#include <QImage>
#include <QWidget>
#include <atomic>
#include <functional>
#include <mutex>

#include "media/FrameSink.h"
#include "media/OwnStreamDisplay.h"

// How the picture is fitted: the live view fills the window keeping the aspect ratio; the own
// stream's picture is only ever shrunk to fit, as the decode session's window is.
enum class PictureFit { FillKeepAspect, ShrinkOnly };

// The picture's place in a client area, centred.
QRect PictureRect(PictureFit enFit, QSize picture, QSize client);

// Figures of the window's drawing, for the health overlay and the benchmark.
struct VideoWindowStats {
  uint64_t ulPicturesReceived = 0;  // handed over by the decoding thread
  uint64_t ulPicturesDrawn = 0;
  uint64_t ulPicturesDropped = 0;  // replaced before they were drawn
  int64_t llLastHandoverUs = -1;   // from the decoding thread's hand-over to the paint, last picture
};

class CVideoWindow final : public QWidget, public IFrameSink {
  Q_OBJECT
 public:
  // What to draw while no picture is shown.
  struct Background {
    DisplayBackground enKind = DisplayBackground::Picture;
    QString szHint;  // for DisplayBackground::Hint
  };

  explicit CVideoWindow(QWidget* pParent = nullptr);

  void OnVideoPicture(const VideoPicture& picture) override;

  // Forgets the picture shown and the one waiting: the background comes back.
  void ClearPicture();
  bool HasPicture() const { return !m_shown.isNull(); }
  void SetFit(PictureFit enFit) { m_enFit = enFit; }
  void SetBackgroundPicture(const QImage& picture) { m_background = picture; }
  // Asked at each paint while no picture is shown.
  void SetBackgroundSource(std::function<Background()> fn) { m_fnBackground = std::move(fn); }
  // Called on a double click while not in full screen, and to leave full screen.
  void SetFullScreenRequest(std::function<void()> fn) { m_fnFullScreen = std::move(fn); }
  // Called with true when T is pressed and with false when it is let go (key repeats are ignored).
  void SetTalkKey(std::function<void(bool bDown)> fn) { m_fnTalkKey = std::move(fn); }
  // Text drawn in the top left corner over the picture; empty: none.
  void SetOverlayText(const QString& szText);

  VideoWindowStats Stats() const;
  // Called on the GUI thread after each paint that drew a new picture: the picture's timestamp
  // (VideoPicture::llTimestampUs) and the steady-clock time of the paint, in microseconds.
  void SetDrawnHook(std::function<void(int64_t llPictureUs, int64_t llDrawnUs)> fn) {
    m_fnDrawn = std::move(fn);
  }
  // The picture as drawn now (for the snapshot of what is seen, and for tests).
  QImage Grab();

  static constexpr QColor BACKGROUND_BRUSH{16, 20, 28};

 protected:
  void paintEvent(QPaintEvent* pEvent) override;
  void mouseDoubleClickEvent(QMouseEvent* pEvent) override;
  void keyPressEvent(QKeyEvent* pEvent) override;
  void keyReleaseEvent(QKeyEvent* pEvent) override;

 private:
  // True when a new picture replaced the one shown.
  bool TakeWaitingPicture();
  void DrawBackground(QPainter& painter);

  PictureFit m_enFit = PictureFit::FillKeepAspect;
  QImage m_background;
  std::function<Background()> m_fnBackground;
  std::function<void()> m_fnFullScreen;
  std::function<void(bool)> m_fnTalkKey;
  std::function<void(int64_t, int64_t)> m_fnDrawn;
  QString m_szOverlay;

  // Hand-over from the decoding thread.
  mutable std::mutex m_mutex;
  QImage m_waiting;                  // newest picture not drawn yet
  int64_t m_llWaitingUs = 0;         // steady time of its hand-over
  int64_t m_llWaitingPictureUs = 0;  // its own timestamp
  QImage m_spare;                    // an image of the last size, for the next copy
  VideoWindowStats m_stats;
  std::atomic<bool> m_bUpdatePosted{false};

  QImage m_shown;  // GUI thread only
  int64_t m_llShownPictureUs = 0;
};
