/*
 * Records a camera's download bookkeeping. Setting the record range also marks it as received,
 * while incoming bytes are counted as whole kilobytes plus a carried remainder below 1024.
 */
#include "device/DownloadRecord.h"

#include "log/DebugLog.h"

namespace {
constexpr uint32_t BYTES_PER_KB = 1024;
}

void DownloadRecord::SetRecordTime(uint32_t dwStartTime, uint32_t dwEndTime) {
  m_bGetRecordTime = 1;
  m_dwRecordStartTime = dwStartTime;
  m_dwRecordEndTime = dwEndTime;
  VLOG(3, "DownloadRecord::SetRecordTime: m_dwRecordStartTime:%d, m_dwRecordEndTime:%d",
       static_cast<int>(m_dwRecordStartTime), static_cast<int>(m_dwRecordEndTime));
}

void DownloadRecord::SetDownloadTime(uint32_t dwStartTime, uint32_t dwEndTime) {
  m_dwDownloadStartTime = dwStartTime;
  m_dwDownloadEndTime = dwEndTime;
}

void DownloadRecord::GetDownloadTime(uint32_t& dwStartTime, uint32_t& dwEndTime) const {
  dwStartTime = m_dwDownloadStartTime;
  dwEndTime = m_dwDownloadEndTime;
  VLOG(3, "DownloadRecord::GetDownloadTime: dwStartTime:%d, dwEndTime:%d", static_cast<int>(dwStartTime),
       static_cast<int>(dwEndTime));
}

void DownloadRecord::AddReceiveData(uint32_t ulRawLen) {
  // The sum is taken in 64 bits so that the remainder plus a large length cannot wrap. For
  // example, a remainder of 1000 plus 100 bytes gives 1100: 1 KB is added and 76 bytes are
  // carried.
  const uint64_t total = uint64_t{m_dwReceiveRemainder} + ulRawLen;
  m_dwReceiveKB += static_cast<uint32_t>(total / BYTES_PER_KB);
  m_dwReceiveRemainder = static_cast<uint32_t>(total % BYTES_PER_KB);
}

// The record and download ranges stay as they are; only the per-part progress returns to 0.
void DownloadRecord::ResetCounters() {
  m_dwReceiveTime = 0;
  m_dwReceiveKB = 0;
  m_dwReceiveRemainder = 0;
  m_dwMaxContinuousAck = 0;
}
