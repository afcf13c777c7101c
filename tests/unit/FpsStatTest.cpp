// The frame-rate statistic on tables of frame times: the rate of regular runs, frames that do not
// continue their predecessor, outlier intervals, the key-frame window's change test and the
// duration limit.
#include <gtest/gtest.h>

#include <vector>

#include "avi/FPSStat.h"

namespace {

constexpr int64_t kUnitsPerSecond = FPS_TIME_UNITS_PER_SECOND;

struct Frame {
  uint16_t usSeq;
  uint8_t ucSubSeq;
  int64_t llTime;
};

// nFrames frames at a fixed interval in groups of nGroup frames, from the given group number and time.
std::vector<Frame> FrameRun(size_t nFrames, int64_t llInterval, uint8_t nGroup = 15, uint16_t usSeq = 1,
                            int64_t llStart = 0) {
  std::vector<Frame> frames;
  for (size_t i = 0; i < nFrames; ++i)
    frames.push_back({uint16_t(usSeq + i / nGroup), uint8_t(i % nGroup), llStart + int64_t(i) * llInterval});
  return frames;
}

void Feed(CFPSStat& stat, const std::vector<Frame>& frames) {
  for (const Frame& f : frames) stat.AddFrame(f.usSeq, f.ucSubSeq, f.llTime);
}

struct RateCase {
  const char* pszName;
  std::vector<Frame> frames;
  float fRate;
};

void PrintTo(const RateCase& c, std::ostream* os) { *os << c.pszName; }

std::vector<Frame> With(std::vector<Frame> frames, size_t nIndex, Frame frame) {
  frames.insert(frames.begin() + long(nIndex), frame);
  return frames;
}

std::vector<Frame> Shifted(std::vector<Frame> frames, size_t nFrom, int64_t llShift) {
  for (size_t i = nFrom; i < frames.size(); ++i) frames[i].llTime += llShift;
  return frames;
}

const RateCase kRateCases[] = {
    {"NothingBeforeKeyFrame", {{1, 3, 0}, {1, 4, 400}}, 0.0f},
    {"SingleFrame", {{1, 0, 0}}, 0.0f},
    {"Regular25", FrameRun(150, 400), 25.0f},
    {"Regular25LongGroups", FrameRun(150, 400, 25), 25.0f},
    {"Regular12_5", FrameRun(60, 800), 12.5f},
    // A non-key frame that skips one is ignored.
    {"SkippedFrameIgnored", With(FrameRun(30, 400), 5, {1, 9, 1999}), 25.0f},
    // A 10-minute pause inside a group counts as one average interval.
    {"OutlierCapped", Shifted(FrameRun(60, 400), 40, 600 * kUnitsPerSecond), 25.0f},
    // Before 11 frames a long interval still counts in full.
    {"EarlyLongInterval", Shifted(FrameRun(5, 400), 4, 400 * 3), 4 * 10000.0f / 2800},
    // Times that run backwards are counted by their size.
    {"BackwardsInterval", {{1, 0, 1000}, {1, 1, 600}, {1, 2, 1000}}, 25.0f},
};

class FpsRateTest : public ::testing::TestWithParam<RateCase> {};

TEST_P(FpsRateTest, FrameRate) {
  CFPSStat stat;
  Feed(stat, GetParam().frames);
  EXPECT_NEAR(stat.GetFrameRate(), GetParam().fRate, 0.01);
  EXPECT_FALSE(stat.IsDurationExceeded());
}

INSTANTIATE_TEST_SUITE_P(Cases, FpsRateTest, ::testing::ValuesIn(kRateCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.pszName); });

// Key frames every 15 frames; the window of 100 key-frame times is asked at each key frame.
struct ChangeCase {
  const char* pszName;
  int64_t llFirstInterval;   // frame interval of the first 50 groups
  int64_t llSecondInterval;  // and of the next 50
  bool bChanged;
};

const ChangeCase kChangeCases[] = {
    {"Steady", 400, 400, false},
    {"Rise15To25", 667, 400, true},
    {"Fall25To15", 400, 667, true},
    // 25 to 24 frames/s: key frames 1.5 against 1.5625 s apart, 0.6 apart in the window's scale.
    {"SmallChange", 400, 417, false},
};

void PrintTo(const ChangeCase& c, std::ostream* os) { *os << c.pszName; }

class FpsChangeTest : public ::testing::TestWithParam<ChangeCase> {};

TEST_P(FpsChangeTest, ReportedAtHundredthKeyFrame) {
  const ChangeCase& c = GetParam();
  std::vector<Frame> frames = FrameRun(50 * 15, c.llFirstInterval);
  const std::vector<Frame> second =
      FrameRun(50 * 15 + 1, c.llSecondInterval, 15, 51, 50 * 15 * c.llFirstInterval);
  frames.insert(frames.end(), second.begin(), second.end());
  CFPSStat stat;
  stat.SetMaxDuration(65535);
  int nKeyFrames = 0;
  for (const Frame& f : frames) {
    stat.AddFrame(f.usSeq, f.ucSubSeq, f.llTime);
    if (f.ucSubSeq != 0) continue;
    ++nKeyFrames;
    const bool bChanged = stat.IsFrameRateChanged();
    // Only a full window can report; the 101st key frame starts a new window.
    EXPECT_EQ(bChanged, c.bChanged && nKeyFrames == 100) << "key frame " << nKeyFrames;
  }
  EXPECT_EQ(nKeyFrames, 101);
}

INSTANTIATE_TEST_SUITE_P(Cases, FpsChangeTest, ::testing::ValuesIn(kChangeCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.pszName); });

TEST(FpsStatTest, IrregularHalfEmptiesWindow) {
  // A rate change in the second half, but one key frame of the first half arrives very late.
  std::vector<Frame> frames = FrameRun(50 * 15, 400);
  frames[20 * 15].llTime += 30 * kUnitsPerSecond;
  const std::vector<Frame> second = FrameRun(50 * 15, 667, 15, 51, 50 * 15 * 400);
  frames.insert(frames.end(), second.begin(), second.end());
  CFPSStat stat;
  stat.SetMaxDuration(65535);
  bool bChanged = false;
  for (const Frame& f : frames) {
    stat.AddFrame(f.usSeq, f.ucSubSeq, f.llTime);
    if (f.ucSubSeq == 0) bChanged = bChanged || stat.IsFrameRateChanged();
  }
  EXPECT_FALSE(bChanged);
}

TEST(FpsStatTest, GroupGapRestartsWindow) {
  // 99 key frames, then a group number that does not follow: the window starts again.
  std::vector<Frame> frames = FrameRun(99 * 15, 667);
  const std::vector<Frame> after = FrameRun(15 * 15, 400, 15, 200, 99 * 15 * 667);
  frames.insert(frames.end(), after.begin(), after.end());
  CFPSStat stat;
  stat.SetMaxDuration(65535);
  for (const Frame& f : frames) {
    stat.AddFrame(f.usSeq, f.ucSubSeq, f.llTime);
    if (f.ucSubSeq == 0) {
      EXPECT_FALSE(stat.IsFrameRateChanged()) << f.usSeq;
    }
  }
}

TEST(FpsStatTest, DurationExceededAtKeyFrameAfterLimit) {
  CFPSStat stat;
  stat.SetMaxDuration(2);
  // One key frame per second; the key frame at 2 s is still inside, the one at 3 s is not.
  const std::vector<Frame> frames = FrameRun(100, 400, 25);
  for (size_t i = 0; i < frames.size(); ++i) {
    stat.AddFrame(frames[i].usSeq, frames[i].ucSubSeq, frames[i].llTime);
    EXPECT_EQ(stat.IsDurationExceeded(), i >= 75) << i;
  }
}

}  // namespace
