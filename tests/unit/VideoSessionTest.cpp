// The video session against the ffmpeg program: the test media cut into frames and fed as a camera
// sends them must come out as ffmpeg's own decode of the same file; the add-buffer rules, the size
// limits, the snapshot, the picture adjustment and the queue that drops whole group tails.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "ScratchDir.h"
#include "TestTimeouts.h"
#include "VideoTestSupport.h"
#include "media/VideoSession.h"

using namespace mediatest;

namespace {

// Monotonic microseconds. The falling-behind test compares picture timestamps against these
// values, so they must share this clock.
int64_t NowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// Wraps a camera frame as a VideoSample with its sequence numbers and the fixed codec. Width and
// height start at 0; AddBuffer fills them for a key frame, and Add copies the sample out through
// pOut.
struct Feeder {
  CVideoSession& session;
  uint8_t byCodec;
  int Add(const CameraFrame& frame, VideoSample* pOut = nullptr) {
    VideoSample sample{
        frame.data.data(), uint32_t(frame.data.size()), frame.usSeq, frame.ucSubSeq, 0, 0, byCodec};
    const int nResult = session.AddBuffer(sample);
    if (pOut) *pOut = sample;
    return nResult;
  }
};

std::vector<CameraFrame> CameraFramesOf(const std::string& szFile, uint8_t byCodec,
                                        uint16_t usFirstSeq = 100) {
  // Both MPEG-4 codec values split with the MPEG-4 parser; only VIDEO_CODEC_H264_EXT uses the
  // H.264 one.
  const AVCodecID enCodec = byCodec == VIDEO_CODEC_H264_EXT ? AV_CODEC_ID_H264 : AV_CODEC_ID_MPEG4;
  return AsCameraFrames(SplitStream(ReadFile(MediaPath(szFile)), enCodec),
                        byCodec == VIDEO_CODEC_MPEG4 ? 0 : 12, usFirstSeq);
}

// One frame encoded by ffmpeg at the given size.
std::vector<CameraFrame> OneFrameOfSize(const CScratchDir& dir, const std::string& szSize) {
  // One file per size in the scratch directory, so the cases never overwrite each other.
  const std::string szPath = dir.Path(szSize + ".h264");
  RunCommand("ffmpeg -v error -y -f lavfi -i testsrc2=size=" + szSize +
             ":rate=25 -frames:v 1 -c:v libx264 -preset ultrafast -profile:v main -f h264 '" + szPath + "'");
  return AsCameraFrames(SplitStream(ReadFile(szPath), AV_CODEC_ID_H264), 12);
}

}  // namespace

struct DecodeCase {
  const char* pszFile;
  uint8_t byCodec;
  uint32_t nWidth, nHeight;
};

class VideoSessionDecode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(VideoSessionDecode, PicturesMatchFfmpegDecode) {
  const DecodeCase& c = GetParam();
  const std::vector<CameraFrame> frames = CameraFramesOf(c.pszFile, c.byCodec);
  ASSERT_GT(frames.size(), 40u);
  const std::vector<uint8_t> reference = ReferencePictures(MediaPath(c.pszFile));
  // Pictures have 4 bytes per pixel, so a 320x240 picture takes 307200 bytes, and the reference
  // must hold whole pictures.
  const size_t nPictureBytes = size_t(c.nWidth) * c.nHeight * 4;
  ASSERT_EQ(reference.size() % nPictureBytes, 0u);
  const size_t nReference = reference.size() / nPictureBytes;
  // The test expects one picture per camera frame.
  ASSERT_EQ(nReference, frames.size());

  CKeepingSink sink;
  CVideoSession session(sink);
  Feeder feeder{session, c.byCodec};
  VideoSample first;
  // The first key frame restarts the session and reports its size. Every later frame must simply
  // be fed.
  EXPECT_EQ(feeder.Add(frames[0], &first), ADD_BUFFER_RESTARTED);
  EXPECT_EQ(first.nWidth, c.nWidth);
  EXPECT_EQ(first.nHeight, c.nHeight);
  for (size_t i = 1; i < frames.size(); ++i) EXPECT_EQ(feeder.Add(frames[i]), ADD_BUFFER_FED) << i;
  // Decoding runs on the session's own thread, and this waits for it with a limit scaled for
  // sanitizer runs.
  ASSERT_TRUE(session.WaitIdle(WaitLimitMs(20000)));

  const std::vector<KeptPicture> pictures = sink.Pictures();
  ASSERT_EQ(pictures.size(), nReference);
  for (size_t i = 0; i < pictures.size(); ++i) {
    ASSERT_EQ(pictures[i].nWidth, c.nWidth);
    ASSERT_EQ(pictures[i].nHeight, c.nHeight);
    // Each picture must come within 45 dB PSNR of ffmpeg's decode of the same position.
    EXPECT_GE(Psnr(pictures[i].pixels.data(), &reference[i * nPictureBytes], size_t(c.nWidth) * c.nHeight),
              45.0)
        << "picture " << i;
    EXPECT_EQ(pictures[i].pixels[3], 0xFF);  // opaque, as the window's 32-bit pixels want
  }
  const VideoSessionStats stats = session.GetStats();
  EXPECT_EQ(stats.dwPictures, nReference);
  EXPECT_EQ(stats.dwDecodeErrors, 0u);
  EXPECT_EQ(stats.dwDroppedFrames, 0u);
  EXPECT_GE(stats.llLastDelayUs, 0);
}

INSTANTIATE_TEST_SUITE_P(Media, VideoSessionDecode,
                         ::testing::Values(DecodeCase{"h264_320x240.h264", VIDEO_CODEC_H264_EXT, 320, 240},
                                           DecodeCase{"h264_1920x1080.h264", VIDEO_CODEC_H264_EXT, 1920,
                                                      1080},
                                           DecodeCase{"mpeg4_352x288.m4v", VIDEO_CODEC_MPEG4, 352, 288},
                                           DecodeCase{"mpeg4_640x480.m4v", VIDEO_CODEC_MPEG4_EXT, 640, 480}));

// Each step feeds one frame of a 320x240 stream (g = group of the file, s = its place) with the
// sequence numbers given, and expects AddBuffer's result.
struct AddStep {
  // The step takes frame nGroup * 25 + nIndex, which assumes groups of 25 frames in the file.
  int nGroup, nIndex;
  uint16_t usSeq;
  uint8_t ucSubSeq;
  // 2 means restarted, 1 fed and 0 not fed, as the named results elsewhere in this file show.
  int nResult;
};
struct AddBufferCase {
  const char* pszName;
  std::vector<AddStep> steps;
  bool bDiscardLine;  // the "discard packet" line is written
};

class VideoSessionAddBuffer : public ::testing::TestWithParam<AddBufferCase> {};

TEST_P(VideoSessionAddBuffer, FollowsTheGroupRules) {
  const AddBufferCase& c = GetParam();
  const std::vector<CameraFrame> frames = CameraFramesOf("h264_320x240.h264", VIDEO_CODEC_H264_EXT);
  // Level 1 is enough to catch the "discard packet" line.
  CLogCapture log(1);
  CKeepingSink sink;
  CVideoSession session(sink);
  Feeder feeder{session, VIDEO_CODEC_H264_EXT};
  for (const AddStep& step : c.steps) {
    CameraFrame frame = frames[size_t(step.nGroup) * 25 + size_t(step.nIndex)];
    frame.usSeq = step.usSeq;
    frame.ucSubSeq = step.ucSubSeq;
    EXPECT_EQ(feeder.Add(frame), step.nResult) << "seq " << step.usSeq << " sub " << int(step.ucSubSeq);
  }
  // The line appears only for a non-key frame of a new sequence or one before any key frame. Gaps
  // and repeated sub-sequences give 0 without it.
  EXPECT_EQ(log.Contains("AddBuffer: discard packet, old seq:"), c.bDiscardLine) << log.Text();
  ASSERT_TRUE(session.WaitIdle(WaitLimitMs(5000)));
  EXPECT_EQ(session.GetStats().dwDecodeErrors, 0u);
}

// In GapLeavesTheGroupUnfed, after frames 0 and 1 of seq 7, frames 3 and 4 give 0. The next
// group's key frame (seq 8, same size) is fed, not restarted.
INSTANTIATE_TEST_SUITE_P(
    Rules, VideoSessionAddBuffer,
    ::testing::Values(
        AddBufferCase{"KeyStartsAndFramesFollow", {{0, 0, 7, 0, 2}, {0, 1, 7, 1, 1}, {0, 2, 7, 2, 1}}, false},
        AddBufferCase{"NonKeyOfNewSeqDiscarded", {{0, 0, 7, 0, 2}, {0, 1, 8, 1, 0}}, true},
        AddBufferCase{"NonKeyBeforeAnyKeyDiscarded", {{0, 1, 5, 1, 0}}, true},
        AddBufferCase{"GapLeavesTheGroupUnfed",
                      {{0, 0, 7, 0, 2}, {0, 1, 7, 1, 1}, {0, 3, 7, 3, 0}, {0, 4, 7, 4, 0}, {1, 0, 8, 0, 1}},
                      false},
        AddBufferCase{"RepeatedSubSeqNotFed", {{0, 0, 7, 0, 2}, {0, 1, 7, 1, 1}, {0, 1, 7, 1, 0}}, false},
        AddBufferCase{
            "NextKeySameSizeKeepsSession", {{0, 0, 7, 0, 2}, {1, 0, 8, 0, 1}, {1, 1, 8, 1, 1}}, false}),
    [](const ::testing::TestParamInfo<AddBufferCase>& param) { return std::string(param.param.pszName); });

TEST(VideoSession, KeyFrameSizeLimits) {
  CScratchDir dir;
  struct SizeCase {
    const char* pszSize;
    int nResult;
  } cases[] = {{"40x30", 2}, {"2560x2000", 2}, {"38x30", 0},
               {"40x28", 0}, {"2562x2000", 0}, {"2560x2002", 0}};
  for (const SizeCase& c : cases) {
    CKeepingSink sink;
    CVideoSession session(sink);
    Feeder feeder{session, VIDEO_CODEC_H264_EXT};
    const std::vector<CameraFrame> frames = OneFrameOfSize(dir, c.pszSize);
    ASSERT_EQ(frames.size(), 1u) << c.pszSize;
    VideoSample sample;
    EXPECT_EQ(feeder.Add(frames[0], &sample), c.nResult) << c.pszSize;
    // The session runs only after an accepted key frame.
    EXPECT_EQ(session.IsRunning(), c.nResult != 0) << c.pszSize;
    if (c.nResult) {
      // The size reported for the sample matches the size ffmpeg encoded.
      EXPECT_EQ(std::to_string(sample.nWidth) + "x" + std::to_string(sample.nHeight), c.pszSize);
      ASSERT_TRUE(session.WaitIdle(WaitLimitMs(5000)));
      ASSERT_EQ(sink.Pictures().size(), 1u) << c.pszSize;
    }
  }
}

TEST(VideoSession, NewSizeRestartsTheDecoder) {
  const std::vector<CameraFrame> small = CameraFramesOf("h264_320x240.h264", VIDEO_CODEC_H264_EXT, 100);
  const std::vector<CameraFrame> large = CameraFramesOf("h264_640x360.h264", VIDEO_CODEC_H264_EXT, 200);
  CKeepingSink sink;
  CVideoSession session(sink);
  Feeder feeder{session, VIDEO_CODEC_H264_EXT};
  // The first frame restarts (2) and the other 24 are fed (1).
  for (size_t i = 0; i < 25; ++i) EXPECT_EQ(feeder.Add(small[i]), i == 0 ? 2 : 1);
  ASSERT_TRUE(session.WaitIdle(WaitLimitMs(5000)));
  VideoSample sample;
  // A key frame of a new size restarts a running session, so pictures 0–24 stay 320 wide and 25–49
  // are 640x360.
  EXPECT_EQ(feeder.Add(large[0], &sample), ADD_BUFFER_RESTARTED);
  EXPECT_EQ(sample.nWidth, 640u);
  EXPECT_EQ(sample.nHeight, 360u);
  for (size_t i = 1; i < 25; ++i) EXPECT_EQ(feeder.Add(large[i]), ADD_BUFFER_FED);
  ASSERT_TRUE(session.WaitIdle(WaitLimitMs(5000)));
  const std::vector<KeptPicture> pictures = sink.Pictures();
  ASSERT_EQ(pictures.size(), 50u);
  EXPECT_EQ(pictures[24].nWidth, 320u);
  EXPECT_EQ(pictures[25].nWidth, 640u);
  EXPECT_EQ(pictures[49].nHeight, 360u);
}

TEST(VideoSession, SavePictureWritesAPngOfThePictureSize) {
  CLogCapture log(5);
  CScratchDir dir;
  CKeepingSink sink;
  CVideoSession session(sink);
  // Nothing has been decoded yet, so there is no picture to save.
  EXPECT_FALSE(session.SavePicture(dir.Path("none.png")));  // nothing decoded yet
  Feeder feeder{session, VIDEO_CODEC_MPEG4_EXT};
  const std::vector<CameraFrame> frames = CameraFramesOf("mpeg4_640x480.m4v", VIDEO_CODEC_MPEG4_EXT);
  for (size_t i = 0; i < 10; ++i) feeder.Add(frames[i]);
  ASSERT_TRUE(session.WaitIdle(WaitLimitMs(5000)));
  const std::string szPath = dir.Path("snapshot.png");
  ASSERT_TRUE(session.SavePicture(szPath)) << log.Text();
  EXPECT_EQ(ProbeSize(szPath), "640x480");
  // No .part file remains beside a successful save.
  EXPECT_FALSE(std::filesystem::exists(szPath + ".part"));
  // A path in a missing folder fails rather than creating the folder.
  EXPECT_FALSE(session.SavePicture(dir.Path("missing-folder/snapshot.png")));
}

TEST(VideoSession, PictureAdjustmentChangesThePictures) {
  // Changes towards the middle, so that clipping of the test picture's full colours cannot hide them.
  const std::vector<CameraFrame> frames = CameraFramesOf("h264_320x240.h264", VIDEO_CODEC_H264_EXT);
  // The adjust fields are brightness, contrast, saturation and hue. ±64 brightness moves the
  // level, -64 contrast lowers it and narrows the spread to 60 %, and saturation -64 and -128 cut
  // colourfulness to 60 % and 5 %.
  struct AdjustCase {
    PictureAdjust adjust;
    int nLevel;         // mean level: +1 up by 10 or more, -1 down by 10 or more, 0 within 12
    double dMaxSpread;  // the level's spread at most this share of the plain one (2: not checked)
    double dMaxColour;  // the colourfulness at most this share of the plain one
  } cases[] = {
      {{64, 0, 0, 0}, +1, 2.0, 1.05}, {{-64, 0, 0, 0}, -1, 2.0, 1.05}, {{0, -64, 0, 0}, -1, 0.6, 1.05},
      {{0, 0, -64, 0}, 0, 2.0, 0.6},  {{0, 0, -128, 0}, 0, 2.0, 0.05},
  };
  // Each adjustment decodes the first key frame in a fresh session, so no setting carries over.
  // GetPictureAdjust must return what was set.
  auto decodeFirst = [&](const PictureAdjust& adjust) {
    CKeepingSink sink;
    CVideoSession session(sink);
    session.SetPictureAdjust(adjust);
    EXPECT_EQ(session.GetPictureAdjust(), adjust);
    Feeder feeder{session, VIDEO_CODEC_H264_EXT};
    feeder.Add(frames[0]);
    EXPECT_TRUE(session.WaitIdle(WaitLimitMs(5000)));
    return sink.Pictures().at(0);
  };
  // Mean absolute deviation from dMean of each pixel's average over its first three bytes. This is
  // a rough measure of contrast.
  auto spreadOf = [](const KeptPicture& picture, double dMean) {
    double dSum = 0;
    for (size_t i = 0; i < picture.pixels.size(); i += 4)
      dSum += std::abs((picture.pixels[i] + picture.pixels[i + 1] + picture.pixels[i + 2]) / 3.0 - dMean);
    return dSum / double(picture.pixels.size() / 4);
  };
  // The baseline uses a default-constructed adjustment.
  const KeptPicture plain = decodeFirst({});
  const PictureMeans base = MeansOf(plain);
  const double dBaseSpread = spreadOf(plain, base.dLevel);
  for (const AdjustCase& c : cases) {
    const KeptPicture adjusted = decodeFirst(c.adjust);
    const PictureMeans means = MeansOf(adjusted);
    const std::string szCase = std::to_string(c.adjust.chBrightness) + "," +
                               std::to_string(c.adjust.chContrast) + "," +
                               std::to_string(c.adjust.chSaturation);
    if (c.nLevel > 0) {
      EXPECT_GT(means.dLevel, base.dLevel + 10) << szCase;
    } else if (c.nLevel < 0) {
      EXPECT_LT(means.dLevel, base.dLevel - 10) << szCase;
    } else {
      EXPECT_NEAR(means.dLevel, base.dLevel, 12) << szCase;
    }
    EXPECT_LE(spreadOf(adjusted, means.dLevel), dBaseSpread * c.dMaxSpread) << szCase;
    EXPECT_LE(means.dColourfulness, base.dColourfulness * c.dMaxColour) << szCase;
  }
  // A hue turn keeps the level and the colourfulness roughly but changes the colours.
  const KeptPicture turned = decodeFirst({0, 0, 0, 64});
  const PictureMeans means = MeansOf(turned);
  EXPECT_NEAR(means.dLevel, base.dLevel, 12);
  EXPECT_NEAR(means.dColourfulness, base.dColourfulness, base.dColourfulness * 0.3);
  // PSNR under 25 dB against the plain picture shows the colours moved, although level and
  // colourfulness stayed close.
  EXPECT_LT(Psnr(turned.pixels.data(), plain.pixels.data(), size_t(plain.nWidth) * plain.nHeight), 25.0);
}

TEST(VideoSession, FallingBehindDropsGroupTailsNeverCorruptPictures) {
  // The 2 s stream six times over, all at once: far faster than a decoder can follow.
  const std::vector<CameraFrame> once = CameraFramesOf("h264_640x360.h264", VIDEO_CODEC_H264_EXT);
  const std::vector<uint8_t> reference = ReferencePictures(MediaPath("h264_640x360.h264"));
  const size_t nPictureBytes = size_t(640) * 360 * 4;
  ASSERT_EQ(reference.size(), once.size() * nPictureBytes);
  CKeepingSink sink;
  CVideoSession session(sink);
  Feeder feeder{session, VIDEO_CODEC_H264_EXT};
  // When each AddBuffer call ended tells which frame a picture came from.
  std::vector<int64_t> addedUs;
  for (int nRound = 0; nRound < 6; ++nRound) {
    for (CameraFrame frame : once) {
      // Shifting each round's sequence numbers by 10 keeps a repeated group from reusing the
      // previous round's numbers.
      frame.usSeq = uint16_t(frame.usSeq + nRound * 10);
      // Each call in microseconds of its own: its picture's time lies between its start and end.
      while (!addedUs.empty() && NowUs() <= addedUs.back()) {
      }
      // Every call must be taken (result 1 or more) even while the decoder is behind. Dropping
      // happens later, in the queue.
      EXPECT_GE(feeder.Add(frame), ADD_BUFFER_FED);
      addedUs.push_back(NowUs());
    }
  }
  ASSERT_TRUE(session.WaitIdle(WaitLimitMs(60000)));
  const VideoSessionStats stats = session.GetStats();
  EXPECT_GT(stats.dwDroppedFrames, 0u);
  EXPECT_EQ(stats.dwDecodeErrors, 0u);
  const std::vector<KeptPicture> pictures = sink.Pictures();
  // Each added frame ends as either a picture or a dropped frame.
  EXPECT_EQ(pictures.size() + stats.dwDroppedFrames, addedUs.size());
  for (size_t i = 0; i < pictures.size(); ++i) {
    // The first add end time not before the picture's timestamp marks the call that gave its
    // frame. Modulo the stream length, with N frames per round, frame N + 5 compares with
    // reference picture 5.
    const size_t nFrame =
        size_t(std::lower_bound(addedUs.begin(), addedUs.end(), pictures[i].llTimestampUs) - addedUs.begin());
    EXPECT_GE(Psnr(pictures[i].pixels.data(), &reference[(nFrame % once.size()) * nPictureBytes],
                   size_t(640) * 360),
              45.0)
        << "picture " << i << " of frame " << nFrame;
  }
}
