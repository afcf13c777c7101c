#pragma once
// The download state a camera record keeps: the recording time range the camera reported, the
// range the user asked for, and the progress counters of the running download.
#include <cstdint>

class DownloadRecord {
 public:
  // The camera's recording time range (record times).
  void SetRecordTime(uint32_t dwStartTime, uint32_t dwEndTime);
  bool IsGetRecordTime() const { return m_bGetRecordTime != 0; }
  uint32_t GetRecordStartTime() const { return m_dwRecordStartTime; }
  uint32_t GetRecordEndTime() const { return m_dwRecordEndTime; }

  // The range to download, set by the download dialog.
  void SetDownloadTime(uint32_t dwStartTime, uint32_t dwEndTime);
  void GetDownloadTime(uint32_t& dwStartTime, uint32_t& dwEndTime) const;

  // Record time of the last frame written.
  uint32_t GetReceiveTime() const { return m_dwReceiveTime; }
  void SetReceiveTime(uint32_t dwTime) { m_dwReceiveTime = dwTime; }
  // Kilobytes received; the bytes below a kilobyte are carried to the next frame.
  uint32_t GetReceiveData() const { return m_dwReceiveKB; }
  void AddReceiveData(uint32_t ulRawLen);
  // The next send sequence expected: frames received without a gap.
  uint32_t GetMaxContinuousAck() const { return m_dwMaxContinuousAck; }
  void SetMaxContinuousAck(uint32_t dwAck) { m_dwMaxContinuousAck = dwAck; }
  // Receive time, received amount and acknowledgement back to 0, before a part is fetched.
  void ResetCounters();

 private:
  uint8_t m_bGetRecordTime = 0;
  uint32_t m_dwRecordStartTime = 0;
  uint32_t m_dwRecordEndTime = 0;
  uint32_t m_dwDownloadStartTime = 0;
  uint32_t m_dwDownloadEndTime = 0;
  uint32_t m_dwReceiveTime = 0;
  uint32_t m_dwReceiveKB = 0;
  uint32_t m_dwReceiveRemainder = 0;  // 0-1023 bytes
  uint32_t m_dwMaxContinuousAck = 0;
};
