#pragma once
// Frame-rate statistic of one AVI file, fed with every video frame's sequence numbers and time.
// It gives the frame rate for the file header, tells when the camera changed its frame rate (from
// the spacing of the key frames) and when the file has reached its longest allowed duration.
#include <cstddef>
#include <cstdint>

// Frame times are in units of 0.1 ms.
constexpr int64_t FPS_TIME_UNITS_PER_SECOND = 10000;

class CFPSStat {
 public:
  static constexpr size_t KEY_FRAME_WINDOW = 100;

  void SetMaxDuration(uint32_t dwSeconds) { m_dwMaxDuration_s = dwSeconds; }
  void AddFrame(uint16_t usSeq, uint8_t ucSubSeq, int64_t llTime);

  // Frames per second over the counted intervals; 0 when no interval could be measured.
  float GetFrameRate() const;
  // Asked at key frames: the key-frame spacing of the two halves of a full window differs by at
  // least 2 frames per second. An irregular half empties the window.
  bool IsFrameRateChanged();
  bool IsDurationExceeded() const { return m_bDurationExceeded; }

 private:
  bool ContinuesPrevious(uint16_t usSeq, uint8_t ucSubSeq) const;
  void AddKeyFrameTime(uint16_t usSeq, int64_t llTime);
  // The rate of one half of the window, or a negative value when the half is irregular.
  double HalfRate(size_t nFirst) const;

  uint32_t m_dwMaxDuration_s = 1800;
  bool m_bStarted = false;
  bool m_bDurationExceeded = false;
  int64_t m_llFirstTime = 0;
  int64_t m_llPrevTime = 0;
  uint16_t m_usPrevSeq = 0;
  uint8_t m_ucPrevSubSeq = 0;
  uint32_t m_dwFrames = 0;     // frames taken
  uint32_t m_dwIntervals = 0;  // intervals added to the sum
  int64_t m_llIntervalSum = 0;

  int64_t m_llKeyTimes[KEY_FRAME_WINDOW] = {};
  size_t m_nKeyTimes = 0;
  uint16_t m_usKeyPrevSeq = 0;
};
