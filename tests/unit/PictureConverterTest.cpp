// The picture converter refuses pictures above the largest size shown, whatever a stream announces,
// before it makes a buffer of that size.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "media/PictureConverter.h"

namespace {

struct FrameFree {
  void operator()(AVFrame* p) const { av_frame_free(&p); }
};

std::unique_ptr<AVFrame, FrameFree> GreyFrame(int nWidth, int nHeight) {
  std::unique_ptr<AVFrame, FrameFree> pFrame(av_frame_alloc());
  pFrame->format = AV_PIX_FMT_YUV420P;
  pFrame->width = nWidth;
  pFrame->height = nHeight;
  if (av_frame_get_buffer(pFrame.get(), 0) < 0) return nullptr;
  for (int nPlane = 0; nPlane < 3; ++nPlane) {
    const int nRows = nPlane == 0 ? nHeight : (nHeight + 1) / 2;
    std::fill_n(pFrame->data[nPlane], size_t(pFrame->linesize[nPlane]) * size_t(nRows), uint8_t(128));
  }
  return pFrame;
}

TEST(PictureConverterTest, PicturesAboveTheLargestSizeAreRefused) {
  const struct {
    int nWidth, nHeight;
    bool bConverted;
  } cases[] = {
      {int(CPictureConverter::MAX_WIDTH), int(CPictureConverter::MAX_HEIGHT), true},
      {int(CPictureConverter::MAX_WIDTH) + 2, 16, false},
      {16, int(CPictureConverter::MAX_HEIGHT) + 2, false},
      {16384, 16384, false},
  };
  CPictureConverter converter(AV_PIX_FMT_BGRA);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.nWidth) + "x" + std::to_string(c.nHeight));
    // Only the small frames get pixels; the refusal must come before any of them is read.
    std::unique_ptr<AVFrame, FrameFree> pFrame =
        c.bConverted ? GreyFrame(c.nWidth, c.nHeight) : std::unique_ptr<AVFrame, FrameFree>(av_frame_alloc());
    ASSERT_NE(pFrame, nullptr);
    pFrame->format = AV_PIX_FMT_YUV420P;
    pFrame->width = c.nWidth;
    pFrame->height = c.nHeight;
    ConvertedPicture picture;
    EXPECT_EQ(converter.Convert(*pFrame, picture), c.bConverted);
    if (c.bConverted) {
      EXPECT_EQ(picture.nWidth, uint32_t(c.nWidth));
    }
  }
}

}  // namespace
