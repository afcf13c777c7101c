#include "protocol/RecordTime.h"

#include <cstdio>

namespace {
std::tm ToTm(const RecordDateTime& time) {
  std::tm fields{};
  fields.tm_year = time.nYear - 1900;
  fields.tm_mon = time.nMonth - 1;
  fields.tm_mday = time.nDay;
  fields.tm_hour = time.nHour;
  fields.tm_min = time.nMinute;
  fields.tm_sec = time.nSecond;
  fields.tm_isdst = 0;
  return fields;
}
}  // namespace

uint32_t CRecordTimeConverter::ToRecordTime(const RecordDateTime& local) {
  if (!m_zoneOffset) {
    const time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);  // tm_isdst is 0
    m_zoneOffset = std::mktime(&utc) - now;
  }
  std::tm fields = ToTm(local);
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

std::string RecordTimeText(uint32_t dwRecordTime) {
  const RecordDateTime t = FromRecordTime(dwRecordTime);
  char text[32];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.nYear, t.nMonth, t.nDay, t.nHour,
                t.nMinute, t.nSecond);
  return text;
}

std::optional<RecordDateTime> ParseRecordTimeText(std::string_view szText) {
  RecordDateTime t;
  char tail = 0;
  const std::string text(szText);
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &t.nYear, &t.nMonth, &t.nDay, &t.nHour,
                  &t.nMinute, &t.nSecond, &tail) != 6 ||
      text.size() != 19)
    return std::nullopt;
  if (t.nYear < 1970 || t.nYear > 2037 || t.nMonth < 1 || t.nMonth > 12 || t.nDay < 1 || t.nDay > 31 ||
      t.nHour > 23 || t.nMinute > 59 || t.nSecond > 59 || t.nHour < 0 || t.nMinute < 0 || t.nSecond < 0)
    return std::nullopt;
  const bool bLeap = (t.nYear % 4 == 0 && t.nYear % 100 != 0) || t.nYear % 400 == 0;
  constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (t.nDay > kDays[t.nMonth - 1] + (t.nMonth == 2 && bLeap ? 1 : 0)) return std::nullopt;
  return t;
}
