/*
 * Turns scenario lines of the form "yyyymmdd hh:mm:ss-hh:mm:ss [alarm]" into RecordingConfig
 * values and computes what record queries ask for from them. Each recording is a half-open span
 * [start, end) of seconds on one date. Hour and minute marks come from overlap tests against those
 * spans. A record time is the date's day count since 1970 times 86400 plus the second of the day,
 * with no time zone applied.
 */
#include "Recordings.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "ScenarioValues.h"

namespace camsim {
namespace {

constexpr uint32_t kSecondsPerDay = 86400;

// Days since 1970-01-01 of a proleptic Gregorian date (H. Hinnant's days_from_civil).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  // Years are counted from March, so a leap day falls at the end of the counted year. Traced for
  // 1970-01-02: the year becomes 1969 and doy is 307, which gives a result of 1.
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

unsigned DaysInMonth(unsigned y, unsigned m) {
  // ParseDate calls this only after checking 1 <= m <= 12, which keeps m - 1 inside kDays.
  static constexpr unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool bLeap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && bLeap ? 29 : kDays[m - 1];
}

uint32_t ParseDate(std::string_view text) {
  if (text.size() != 8 || !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
    throw CScenarioError("expected a date yyyymmdd");
  uint32_t dwDate = static_cast<uint32_t>(std::stoul(std::string(text)));
  unsigned y = dwDate / 10000, m = dwDate / 100 % 100, d = dwDate % 100;
  // The text must be exactly eight digits. With years up to 2105, RecordTimeOf of any accepted
  // date and time stays below 2^32 seconds.
  if (y < 1970 || y > 2105 || m < 1 || m > 12 || d < 1 || d > DaysInMonth(y, m))
    throw CScenarioError("no such date: " + std::string(text));
  return dwDate;
}

// "hh:mm:ss" as seconds of the day; 24:00:00 is allowed as an end.
uint32_t ParseTimeOfDay(std::string_view text) {
  unsigned h = 0, m = 0, s = 0;
  char tail = 0;
  // sscanf must return exactly 3, because a trailing character fills tail and makes it 4, so
  // "10:00:00x" is rejected. 24:00:00 passes since 86400 is not greater than kSecondsPerDay, while
  // 24:00:01 fails.
  if (std::sscanf(std::string(text).c_str(), "%2u:%2u:%2u%c", &h, &m, &s, &tail) != 3 || m > 59 || s > 59 ||
      h * 3600 + m * 60 + s > kSecondsPerDay)
    throw CScenarioError("expected a time hh:mm:ss, got '" + std::string(text) + "'");
  return h * 3600 + m * 60 + s;
}

bool Overlaps(const RecordingConfig& r, uint32_t dwDate, uint32_t uFrom_s, uint32_t uTo_s) {
  // The spans are half-open: a recording ending at 36000 (10:00:00) does not touch the hour that
  // starts at 36000.
  return r.dwDate == dwDate && r.uStart_s < uTo_s && uFrom_s < r.uEnd_s;
}

uint8_t Mark(const std::vector<RecordingConfig>& recordings, uint32_t dwDate, uint32_t uFrom_s,
             uint32_t uTo_s) {
  uint8_t byMark = 0;
  for (const RecordingConfig& r : recordings)
    if (Overlaps(r, dwDate, uFrom_s, uTo_s))
      byMark = std::max(byMark, r.bAlarm ? kMarkAlarm : kMarkRecording);
  return byMark;
}

}  // namespace

RecordingConfig ParseRecording(std::string_view value) {
  std::string text = Trim(value);
  size_t space = text.find(' ');
  size_t dash = text.find('-');
  // The dash must come after the first space, which separates the date from the times.
  if (space == std::string::npos || dash == std::string::npos || dash < space)
    throw CScenarioError("expected yyyymmdd hh:mm:ss-hh:mm:ss [alarm]");
  RecordingConfig recording;
  recording.dwDate = ParseDate(text.substr(0, space));
  recording.uStart_s = ParseTimeOfDay(Trim(text.substr(space + 1, dash - space - 1)));
  std::string rest = Trim(text.substr(dash + 1));
  size_t kindAt = rest.find(' ');
  if (kindAt != std::string::npos) {
    if (ToLower(Trim(rest.substr(kindAt + 1))) != "alarm") throw CScenarioError("the only kind is 'alarm'");
    recording.bAlarm = true;
    rest = rest.substr(0, kindAt);
  }
  recording.uEnd_s = ParseTimeOfDay(rest);
  // Zero-length and reversed spans are rejected, so every recording has uStart_s < uEnd_s.
  if (recording.uEnd_s <= recording.uStart_s) throw CScenarioError("a recording ends after it starts");
  return recording;
}

uint32_t RecordTimeOf(uint32_t dwDate, uint32_t uSecondOfDay) {
  int64_t days = DaysFromCivil(dwDate / 10000, dwDate / 100 % 100, dwDate % 100);
  // Example: 19700102 at second 0 gives day 1, so the result is 86400.
  return static_cast<uint32_t>(days * kSecondsPerDay + uSecondOfDay);
}

std::vector<uint32_t> RecordDates(const std::vector<RecordingConfig>& recordings) {
  std::vector<uint32_t> dates;
  for (const RecordingConfig& r : recordings) dates.push_back(r.dwDate);
  std::sort(dates.begin(), dates.end());
  dates.erase(std::unique(dates.begin(), dates.end()), dates.end());
  return dates;
}

std::array<uint8_t, 24> HourMarks(const std::vector<RecordingConfig>& recordings, uint32_t dwDate) {
  std::array<uint8_t, 24> marks{};
  for (uint32_t h = 0; h < 24; ++h) marks[h] = Mark(recordings, dwDate, h * 3600, (h + 1) * 3600);
  return marks;
}

std::array<uint8_t, 60> MinuteMarks(const std::vector<RecordingConfig>& recordings, uint32_t dwDate,
                                    uint32_t uHour) {
  std::array<uint8_t, 60> marks{};
  // An hour beyond 23 answers 60 zero marks.
  if (uHour > 23) return marks;
  for (uint32_t m = 0; m < 60; ++m) {
    uint32_t uFrom_s = uHour * 3600 + m * 60;
    // Minute m of hour h covers [h*3600 + m*60, +60): minute 5 of hour 10 runs from 36300 to
    // 36360.
    marks[m] = Mark(recordings, dwDate, uFrom_s, uFrom_s + 60);
  }
  return marks;
}

std::optional<RecordTimeRange> RecordRange(const std::vector<RecordingConfig>& recordings) {
  std::optional<RecordTimeRange> range;
  // Recordings need not be ordered; the range runs from the earliest start to the latest end, with
  // any gaps inside it.
  for (const RecordingConfig& r : recordings) {
    uint32_t dwStart = RecordTimeOf(r.dwDate, r.uStart_s);
    uint32_t dwEnd = RecordTimeOf(r.dwDate, r.uEnd_s);
    if (!range) {
      range = RecordTimeRange{dwStart, dwEnd};
    } else {
      range->dwStart = std::min(range->dwStart, dwStart);
      range->dwEnd = std::max(range->dwEnd, dwEnd);
    }
  }
  return range;
}

std::vector<RecordTimeRange> RecordedStretches(const std::vector<RecordingConfig>& recordings,
                                               uint32_t dwFrom, uint32_t dwTo) {
  std::vector<RecordTimeRange> stretches;
  for (const RecordingConfig& r : recordings) {
    // Each recording is clipped to [dwFrom, dwTo); one entirely outside the window leaves dwStart
    // >= dwEnd and is dropped.
    uint32_t dwStart = std::max(RecordTimeOf(r.dwDate, r.uStart_s), dwFrom);
    uint32_t dwEnd = std::min(RecordTimeOf(r.dwDate, r.uEnd_s), dwTo);
    if (dwStart < dwEnd) stretches.push_back({dwStart, dwEnd});
  }
  std::sort(stretches.begin(), stretches.end(),
            [](const RecordTimeRange& a, const RecordTimeRange& b) { return a.dwStart < b.dwStart; });
  std::vector<RecordTimeRange> joined;
  for (const RecordTimeRange& s : stretches) {
    // Stretches that touch are joined as well as overlapping ones, so [100, 200) and [200, 300)
    // become [100, 300).
    if (!joined.empty() && s.dwStart <= joined.back().dwEnd) {
      joined.back().dwEnd = std::max(joined.back().dwEnd, s.dwEnd);
    } else {
      joined.push_back(s);
    }
  }
  return joined;
}

}  // namespace camsim
