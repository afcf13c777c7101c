/*
 * Turns record times, read as seconds of UTC, into "YYYY-MM-DD HH:MM:SS" text and back. Parsing
 * refuses trailing text, fields out of range, and days that a round trip through the record time
 * shows do not exist in their month.
 */
#include "record/RecordTimeText.h"

#include <cstdio>
#include <ctime>

#include "protocol/RecordTime.h"

// A record time counts the camera's wall clock as UTC.
std::string RecordTimeText(uint32_t dwTime) {
  const time_t t = dwTime;
  tm parts{};
  gmtime_r(&t, &parts);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &parts);
  return text;
}

std::optional<uint32_t> ParseRecordTimeText(const std::string& szText) {
  RecordDateTime time;
  int nUsed = 0;
  // %n stores how many characters were read, so any text after the seconds, such as a zone, makes
  // the size check fail.
  if (std::sscanf(szText.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%n", &time.nYear, &time.nMonth, &time.nDay,
                  &time.nHour, &time.nMinute, &time.nSecond, &nUsed) != 6 ||
      static_cast<size_t>(nUsed) != szText.size())
    return std::nullopt;
  if (time.nYear < 1970 || time.nYear > 2105 || time.nMonth < 1 || time.nMonth > 12 || time.nDay < 1 ||
      time.nDay > 31 || time.nHour > 23 || time.nMinute > 59 || time.nSecond > 59 || time.nHour < 0 ||
      time.nMinute < 0 || time.nSecond < 0)
    return std::nullopt;
  const uint32_t dwTime = ToRecordTime(time);
  // A day past the month's end comes back as another date.
  if (FromRecordTime(dwTime).nDay != time.nDay) return std::nullopt;
  return dwTime;
}
