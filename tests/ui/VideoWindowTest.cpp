// The inner video window: where a picture is placed, that the newest picture of the decoding
// thread is drawn there (a stale one is dropped), and the background once the video stops.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <thread>
#include <vector>

#include "ModalAnswer.h"
#include "ui/VideoWindow.h"

namespace {
// A picture in the frame sink's layout: one colour with a white block in its top-left quarter.
struct TestPicture {
  TestPicture(uint32_t nWidth, uint32_t nHeight, QRgb colour) : pixels(size_t(nWidth) * nHeight, colour) {
    for (uint32_t y = 0; y < nHeight / 4; ++y)
      for (uint32_t x = 0; x < nWidth / 4; ++x) pixels[size_t(y) * nWidth + x] = 0xffffffff;
    picture = {nWidth, nHeight, nWidth * 4, reinterpret_cast<const uint8_t*>(pixels.data()), 0};
  }
  std::vector<QRgb> pixels;
  VideoPicture picture;
};

bool Near(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) < 8 && std::abs(qGreen(a) - qGreen(b)) < 8 &&
         std::abs(qBlue(a) - qBlue(b)) < 8;
}
}  // namespace

TEST(VideoWindowTest, PictureRectKeepsTheAspectRatioCentred) {
  struct Case {
    const char* szName;
    PictureFit enFit;
    QSize picture, client;
    QRect expected;
  };
  const Case cases[] = {
      {"fill: wide picture, letterboxed",
       PictureFit::FillKeepAspect,
       {1920, 1080},
       {726, 545},
       {0, 68, 726, 408}},
      {"fill: small picture grows", PictureFit::FillKeepAspect, {320, 240}, {726, 545}, {0, 0, 726, 545}},
      {"fill: tall picture, pillarboxed",
       PictureFit::FillKeepAspect,
       {480, 640},
       {726, 545},
       {159, 0, 408, 545}},
      {"fill: no picture", PictureFit::FillKeepAspect, {0, 0}, {726, 545}, {}},
      {"shrink: small picture stays", PictureFit::ShrinkOnly, {320, 240}, {726, 545}, {203, 152, 320, 240}},
      {"shrink: big picture shrinks", PictureFit::ShrinkOnly, {1920, 1080}, {726, 545}, {0, 68, 726, 408}},
      {"shrink: at least 20 pixels", PictureFit::ShrinkOnly, {8, 8}, {726, 545}, {353, 262, 20, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    EXPECT_EQ(PictureRect(c.enFit, c.picture, c.client), c.expected);
  }
}

TEST(VideoWindowTest, DrawsTheNewestPictureIntoItsPlaceAndTheBackgroundWhenStopped) {
  CVideoWindow window;
  window.resize(726, 545);
  QImage background(100, 50, QImage::Format_RGB32);
  background.fill(qRgb(200, 120, 0));
  window.SetBackgroundPicture(background);
  window.show();

  // Nothing plays: the background picture centred on the background brush.
  QImage shot = window.Grab();
  EXPECT_TRUE(Near(shot.pixel(363, 272), qRgb(200, 120, 0)));
  EXPECT_TRUE(Near(shot.pixel(10, 10), CVideoWindow::BACKGROUND_BRUSH.rgb()));

  // Two pictures from the decoding thread before the window paints: only the newer is drawn.
  TestPicture stale(320, 240, qRgb(255, 0, 0)), newest(1920, 1080, qRgb(0, 0, 255));
  std::thread([&] {
    window.OnVideoPicture(stale.picture);
    window.OnVideoPicture(newest.picture);
  }).join();
  ProcessEventsFor(50);
  shot = window.Grab();
  const VideoWindowStats stats = window.Stats();
  EXPECT_EQ(stats.ulPicturesReceived, 2u);
  EXPECT_EQ(stats.ulPicturesDropped, 1u);
  EXPECT_GE(stats.ulPicturesDrawn, 1u);
  // 1920x1080 in 726x545: rows 68 to 475; the white block covers its top-left quarter.
  const QRect place(0, 68, 726, 408);
  EXPECT_TRUE(Near(shot.pixel(place.center()), qRgb(0, 0, 255)));
  EXPECT_TRUE(Near(shot.pixel(place.left() + 20, place.top() + 20), qRgb(255, 255, 255)));
  EXPECT_TRUE(Near(shot.pixel(place.left() + place.width() / 4 + 10, place.top() + 20), qRgb(0, 0, 255)));
  EXPECT_TRUE(Near(shot.pixel(363, place.top() - 10), CVideoWindow::BACKGROUND_BRUSH.rgb()));
  EXPECT_TRUE(Near(shot.pixel(363, place.bottom() + 10), CVideoWindow::BACKGROUND_BRUSH.rgb()));

  // Stopped: the background picture again.
  window.ClearPicture();
  shot = window.Grab();
  EXPECT_TRUE(Near(shot.pixel(363, 272), qRgb(200, 120, 0)));
  EXPECT_TRUE(Near(shot.pixel(363, 100), CVideoWindow::BACKGROUND_BRUSH.rgb()));
}

TEST(VideoWindowTest, HintWhileAVideoWaitsForItsFirstPicture) {
  CVideoWindow window;
  window.resize(400, 300);
  window.SetBackgroundSource([] {
    return CVideoWindow::Background{DisplayBackground::Hint, QStringLiteral("Receiving video data[Yard]...")};
  });
  window.show();
  const QImage shot = window.Grab();
  // Text drawn across the middle line, nothing at the edges.
  int nTextPixels = 0;
  for (int x = 0; x < 400; ++x)
    for (int y = 140; y < 160; ++y)
      nTextPixels += !Near(shot.pixel(x, y), CVideoWindow::BACKGROUND_BRUSH.rgb());
  EXPECT_GT(nTextPixels, 50);
  EXPECT_TRUE(Near(shot.pixel(5, 5), CVideoWindow::BACKGROUND_BRUSH.rgb()));
}
