#pragma once
// Record times: u32 seconds since 1970-01-01 00:00:00 of the camera's wall clock, that is a local
// date and time counted as if it were UTC. Dates travel as decimal yyyymmdd numbers.
#include <cstdint>
#include <ctime>
#include <optional>

struct RecordDateTime {
  int nYear = 1970;
  int nMonth = 1;  // 1-12
  int nDay = 1;    // 1-31
  int nHour = 0;
  int nMinute = 0;
  int nSecond = 0;
};

// The record time of 2038-01-01 00:00:00: the open end of a playback request.
constexpr uint32_t RECORD_TIME_PLAY_TO_END = 2145916800;

// Local date and time to record time as mktime of it minus Z, where Z = mktime(gmtime(now)) - now
// is taken at the first conversion and kept. The fields are given to mktime as standard time, so
// the result does not move with daylight saving time.
class CRecordTimeConverter {
 public:
  uint32_t ToRecordTime(const RecordDateTime& local);

 private:
  std::optional<time_t> m_zoneOffset;  // Z
};

// Through the process-wide converter.
uint32_t ToRecordTime(const RecordDateTime& local);
// Record time to date and time, read as UTC.
RecordDateTime FromRecordTime(uint32_t dwRecordTime);

constexpr uint32_t MakeRecordDate(int nYear, int nMonth, int nDay) {
  return static_cast<uint32_t>(nYear * 10000 + nMonth * 100 + nDay);
}
// The date part of a date and time as yyyymmdd.
constexpr uint32_t RecordDateOf(const RecordDateTime& time) {
  return MakeRecordDate(time.nYear, time.nMonth, time.nDay);
}
// yyyymmdd at hh:mm:ss.
constexpr RecordDateTime RecordDateTimeOf(uint32_t dwDate, int nHour = 0, int nMinute = 0, int nSecond = 0) {
  return {static_cast<int>(dwDate / 10000),
          static_cast<int>(dwDate / 100 % 100),
          static_cast<int>(dwDate % 100),
          nHour,
          nMinute,
          nSecond};
}
