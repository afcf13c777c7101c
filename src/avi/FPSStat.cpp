/*
 * Counts the frames that continue the sequence numbering and sums their time intervals for the
 * rate. It keeps the times of consecutive key frames in a window of 100, whose two halves are
 * compared. Counting starts at the first key frame. A key frame past the longest duration raises
 * the flag and is not counted.
 */
#include "avi/FPSStat.h"

#include <cmath>
#include <cstdlib>

namespace {
constexpr uint8_t LAST_SUB_SEQ_OF_GROUP = 14;  // the cameras' groups of pictures hold 15 frames
constexpr uint32_t OUTLIER_MIN_FRAMES = 10;
constexpr int64_t OUTLIER_FACTOR = 64;
// 49 key-frame intervals of 15 frames each, in time units: a half window's span at 1 frame/s.
constexpr double HALF_WINDOW_RATE_SCALE = 7350000.0;
constexpr double RATE_CHANGE_MIN = 2.0;
constexpr int64_t HALF_WINDOW_IRREGULAR_DIVISOR = 24;
}  // namespace

// Continues either as the next sub-sequence of the same group, or as sub-sequence 0 of the next
// group after sub-sequence 14.
bool CFPSStat::ContinuesPrevious(uint16_t usSeq, uint8_t ucSubSeq) const {
  if (usSeq == m_usPrevSeq) return ucSubSeq == uint8_t(m_ucPrevSubSeq + 1);
  return usSeq == uint16_t(m_usPrevSeq + 1) && ucSubSeq == 0 && m_ucPrevSubSeq == LAST_SUB_SEQ_OF_GROUP;
}

void CFPSStat::AddFrame(uint16_t usSeq, uint8_t ucSubSeq, int64_t llTime) {
  const bool bKey = ucSubSeq == 0;
  if (!m_bStarted) {
    if (!bKey) return;
    m_bStarted = true;
    m_llFirstTime = llTime;
    m_llPrevTime = llTime;
    m_usPrevSeq = usSeq;
    m_ucPrevSubSeq = ucSubSeq;
  }
  // The first frame has nothing to continue. A non-key frame after a gap is dropped, while key
  // frames are always taken.
  const bool bContinues = m_dwFrames > 0 && ContinuesPrevious(usSeq, ucSubSeq);
  if (!bKey && !bContinues) return;
  if (bKey && m_llFirstTime + int64_t(m_dwMaxDuration_s) * FPS_TIME_UNITS_PER_SECOND < llTime) {
    m_bDurationExceeded = true;
    return;
  }
  if (bContinues) {
    int64_t llInterval = std::llabs(llTime - m_llPrevTime);
    if (m_dwFrames > OUTLIER_MIN_FRAMES && m_dwIntervals > 0) {
      const int64_t llAverage = m_llIntervalSum / m_dwIntervals;
      // After 10 frames, an interval over 64 times the average counts as the average: with 400
      // units averaged, 30000 becomes 400.
      if (llInterval > OUTLIER_FACTOR * llAverage) llInterval = llAverage;
    }
    m_llIntervalSum += llInterval;
    ++m_dwIntervals;
  }
  ++m_dwFrames;
  m_llPrevTime = llTime;
  m_usPrevSeq = usSeq;
  m_ucPrevSubSeq = ucSubSeq;
  if (bKey) AddKeyFrameTime(usSeq, llTime);
}

void CFPSStat::AddKeyFrameTime(uint16_t usSeq, int64_t llTime) {
  if (m_nKeyTimes == KEY_FRAME_WINDOW || (m_nKeyTimes > 0 && usSeq != uint16_t(m_usKeyPrevSeq + 1)))
    m_nKeyTimes = 0;
  m_llKeyTimes[m_nKeyTimes++] = llTime;
  m_usKeyPrevSeq = usSeq;
}

float CFPSStat::GetFrameRate() const {
  if (m_llIntervalSum == 0) return 0.0f;
  return float(double(m_dwIntervals) * FPS_TIME_UNITS_PER_SECOND / double(m_llIntervalSum));
}

double CFPSStat::HalfRate(size_t nFirst) const {
  const size_t nHalf = KEY_FRAME_WINDOW / 2;
  const int64_t llSpan = m_llKeyTimes[nFirst + nHalf - 1] - m_llKeyTimes[nFirst];
  if (llSpan <= 0) return -1.0;
  for (size_t i = nFirst; i + 1 < nFirst + nHalf; ++i) {
    const int64_t llInterval = m_llKeyTimes[i + 1] - m_llKeyTimes[i];
    if (llInterval < 0 || llInterval > llSpan / HALF_WINDOW_IRREGULAR_DIVISOR) return -1.0;
  }
  // At 25 frames/s a group lasts 6000 units. 49 of them span 294000, and 7350000 / 294000 gives
  // 25.
  return HALF_WINDOW_RATE_SCALE / double(llSpan);
}

bool CFPSStat::IsFrameRateChanged() {
  if (m_nKeyTimes < KEY_FRAME_WINDOW) return false;
  const double dFirst = HalfRate(0);
  const double dSecond = HalfRate(KEY_FRAME_WINDOW / 2);
  if (dFirst < 0 || dSecond < 0) {
    m_nKeyTimes = 0;
    return false;
  }
  return std::fabs(dFirst - dSecond) >= RATE_CHANGE_MIN;
}
