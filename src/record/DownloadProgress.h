#pragma once
// A download task's progress as the download dialog and velmoractl show it: how much of the
// requested range's missing time has been fetched (by record time), the data received, and the
// speed and time left measured against the loop's clock.
#include <cstdint>

struct DownloadProgress {
  uint32_t dwTotalSeconds = 0;  // missing when the task started
  uint32_t dwDoneSeconds = 0;   // of those, fetched
  uint32_t dwReceiveTime = 0;   // record time of the last frame taken
  uint64_t uReceiveKB = 0;      // over every part of the task

  // 0-100; 100 for a task with nothing left.
  unsigned Percent() const;
};

// Speed and time left from two samples of a task's progress.
class CDownloadSpeed {
 public:
  // The first sample starts the measurement.
  void Sample(uint32_t dwTick_ms, const DownloadProgress& progress);
  // Kilobytes per second since the first sample; 0 before a second has passed.
  double KBPerSecond() const;
  // Seconds left at the pace so far; negative while unknown.
  int SecondsLeft() const;

 private:
  bool m_bStarted = false;
  uint32_t m_dwFirstTick_ms = 0;
  DownloadProgress m_first;
  uint32_t m_dwLastTick_ms = 0;
  DownloadProgress m_last;
};
