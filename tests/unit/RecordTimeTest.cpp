// Record time conversion under real time zones: local date and time counted as UTC, also on the
// days daylight saving time starts and ends, with timegm as the outside reference.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "protocol/RecordTime.h"

namespace {
// Sets TZ for one test and restores it afterwards.
class CTimeZoneScope {
 public:
  explicit CTimeZoneScope(const char* pszZone) {
    if (const char* pszOld = std::getenv("TZ")) m_old = pszOld;
    setenv("TZ", pszZone, 1);
    tzset();
  }
  ~CTimeZoneScope() {
    if (m_old)
      setenv("TZ", m_old->c_str(), 1);
    else
      unsetenv("TZ");
    tzset();
  }

 private:
  std::optional<std::string> m_old;
};

uint32_t TimeGm(const RecordDateTime& t) {
  std::tm fields{};
  fields.tm_year = t.nYear - 1900;
  fields.tm_mon = t.nMonth - 1;
  fields.tm_mday = t.nDay;
  fields.tm_hour = t.nHour;
  fields.tm_min = t.nMinute;
  fields.tm_sec = t.nSecond;
  return static_cast<uint32_t>(timegm(&fields));
}

bool SameFields(const RecordDateTime& a, const RecordDateTime& b) {
  return a.nYear == b.nYear && a.nMonth == b.nMonth && a.nDay == b.nDay && a.nHour == b.nHour &&
         a.nMinute == b.nMinute && a.nSecond == b.nSecond;
}

// Times around the switches of 2026 in each zone: the missing and the doubled local hour included.
// Only years whose standard offset is today's: Z is today's offset (Lord Howe was +10:00 in 1970).
const RecordDateTime kTimes[] = {
    {2026, 3, 29, 1, 59, 59}, {2026, 3, 29, 2, 30, 0},    {2026, 3, 29, 3, 0, 0},  // Europe, spring
    {2026, 10, 25, 2, 30, 0}, {2026, 10, 25, 3, 0, 1},                             // Europe, autumn
    {2026, 3, 8, 2, 15, 0},   {2026, 11, 1, 1, 30, 0},                             // North America
    {2026, 4, 5, 1, 45, 0},   {2026, 10, 4, 2, 15, 0},                             // Lord Howe (30 min)
    {2026, 7, 1, 12, 0, 0},   {2026, 12, 31, 23, 59, 59}, {2000, 2, 29, 6, 7, 8},
};

class RecordTimeTest : public ::testing::TestWithParam<const char*> {};
}  // namespace

TEST_P(RecordTimeTest, LocalFieldsCountAsUtcAndRoundTrip) {
  CTimeZoneScope zone(GetParam());
  CRecordTimeConverter converter;
  for (const RecordDateTime& t : kTimes) {
    const uint32_t dwRecordTime = converter.ToRecordTime(t);
    EXPECT_EQ(dwRecordTime, TimeGm(t))
        << t.nYear << "-" << t.nMonth << "-" << t.nDay << " " << t.nHour << ":" << t.nMinute;
    EXPECT_TRUE(SameFields(FromRecordTime(dwRecordTime), t));
  }
  EXPECT_EQ(converter.ToRecordTime({2038, 1, 1, 0, 0, 0}), RECORD_TIME_PLAY_TO_END);
}

INSTANTIATE_TEST_SUITE_P(Zones, RecordTimeTest,
                         ::testing::Values("UTC", "Europe/Berlin", "America/New_York", "Australia/Lord_Howe",
                                           "Asia/Kolkata"),
                         [](const ::testing::TestParamInfo<const char*>& param) {
                           std::string name = param.param;
                           for (char& c : name)
                             if (c == '/') c = '_';
                           return name;
                         });

TEST(RecordTimeZoneOffsetTest, IsTakenOnceAtTheFirstConversion) {
  CRecordTimeConverter converter;
  const RecordDateTime noon{2026, 6, 15, 12, 0, 0};
  {
    CTimeZoneScope zone("Asia/Tokyo");
    EXPECT_EQ(converter.ToRecordTime(noon), TimeGm(noon));
  }
  CTimeZoneScope zone("UTC");
  // mktime now reads the fields as UTC, but the kept offset is Tokyo's 9 hours.
  EXPECT_EQ(converter.ToRecordTime(noon), TimeGm(noon) + 9 * 3600);
}

TEST(RecordDateTest, YmdNumbers) {
  EXPECT_EQ(MakeRecordDate(2014, 3, 25), 20140325u);
  EXPECT_EQ(RecordDateOf(FromRecordTime(1796083200)), 20261201u);
  const RecordDateTime t = RecordDateTimeOf(20261215, 8, 30, 5);
  EXPECT_TRUE(SameFields(t, {2026, 12, 15, 8, 30, 5}));
}
