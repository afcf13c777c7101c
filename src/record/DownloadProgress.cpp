/*
 * Computes a task's percentage of seconds done. From the first and the latest progress samples it
 * also derives the download speed and the time left.
 */
#include "record/DownloadProgress.h"

unsigned DownloadProgress::Percent() const {
  // A zero total counts as finished, which also avoids dividing by zero.
  if (dwTotalSeconds == 0 || dwDoneSeconds >= dwTotalSeconds) return 100;
  // The 64-bit product cannot overflow; for example, 30 of 120 seconds gives 25.
  return static_cast<unsigned>(uint64_t{dwDoneSeconds} * 100 / dwTotalSeconds);
}

void CDownloadSpeed::Sample(uint32_t dwTick_ms, const DownloadProgress& progress) {
  // The first sample fixes the baseline; each later sample only moves the last one.
  if (!m_bStarted) {
    m_bStarted = true;
    m_dwFirstTick_ms = dwTick_ms;
    m_first = progress;
  }
  m_dwLastTick_ms = dwTick_ms;
  m_last = progress;
}

double CDownloadSpeed::KBPerSecond() const {
  // The unsigned difference stays correct even when the millisecond tick wraps around.
  const uint32_t dwElapsed_ms = m_dwLastTick_ms - m_dwFirstTick_ms;
  // Less than one second between samples gives 0.
  if (!m_bStarted || dwElapsed_ms < 1000) return 0.0;
  return double(m_last.uReceiveKB - m_first.uReceiveKB) * 1000.0 / dwElapsed_ms;
}

int CDownloadSpeed::SecondsLeft() const {
  const uint32_t dwElapsed_ms = m_dwLastTick_ms - m_dwFirstTick_ms;
  const uint32_t dwFetched = m_last.dwDoneSeconds - m_first.dwDoneSeconds;
  if (!m_bStarted || dwElapsed_ms < 1000 || dwFetched == 0) return -1;
  const uint64_t uLeft = m_last.dwTotalSeconds - m_last.dwDoneSeconds;
  // For example, 60 seconds fetched in 20000 ms with 300 left gives 300 * 20000 / 60 / 1000 = 100
  // seconds.
  return static_cast<int>(uLeft * dwElapsed_ms / dwFetched / 1000);
}
