/*
 * Converts between RecordDateTime and record seconds. ToTm fills a tm as standard time, the
 * converter subtracts a zone offset it measures once, and FromRecordTime reads seconds back
 * through gmtime.
 */
#include "protocol/RecordTime.h"

namespace {
std::tm ToTm(const RecordDateTime& time) {
  std::tm fields{};
  fields.tm_year = time.nYear - 1900;
  fields.tm_mon = time.nMonth - 1;
  fields.tm_mday = time.nDay;
  fields.tm_hour = time.nHour;
  fields.tm_min = time.nMinute;
  fields.tm_sec = time.nSecond;
  // Forcing standard time keeps mktime from shifting the fields by a daylight-saving hour.
  fields.tm_isdst = 0;
  return fields;
}
}  // namespace

uint32_t CRecordTimeConverter::ToRecordTime(const RecordDateTime& local) {
  if (!m_zoneOffset) {
    const time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);  // tm_isdst is 0
    // At UTC+8, the UTC fields read as local time give now - 28800, so Z = -28800.
    m_zoneOffset = std::mktime(&utc) - now;
  }
  std::tm fields = ToTm(local);
  // Subtracting Z turns the local-time count into the local fields counted as UTC.
  return static_cast<uint32_t>(std::mktime(&fields) - *m_zoneOffset);
}

uint32_t ToRecordTime(const RecordDateTime& local) {
  static CRecordTimeConverter s_converter;
  return s_converter.ToRecordTime(local);
}

RecordDateTime FromRecordTime(uint32_t dwRecordTime) {
  const time_t value = dwRecordTime;
  std::tm utc{};
  gmtime_r(&value, &utc);
  return {utc.tm_year + 1900, utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec};
}
