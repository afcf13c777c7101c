#include "SimClock.h"

#include <ctime>
#include <optional>

namespace camsim {
namespace {

uint32_t ToBcd(int value) { return static_cast<uint32_t>(value / 10 << 4 | value % 10); }

// Byte n of a BCD word as a number, or nothing when a digit is above 9.
std::optional<int> FromBcd(uint32_t dwWord, int nByte) {
  uint32_t byte = dwWord >> (8 * nByte) & 0xFF;
  if ((byte >> 4) > 9 || (byte & 0x0F) > 9) return std::nullopt;
  return static_cast<int>((byte >> 4) * 10 + (byte & 0x0F));
}

// Seconds of the host's UTC clock shifted into the camera's time zone.
int64_t ZoneNow_s(const CameraSettings& settings) {
  return static_cast<int64_t>(std::time(nullptr)) + int64_t{settings.sTimeZone_min} * 60;
}

}  // namespace

CameraTime CameraClockNow(const CameraSettings& settings) {
  auto seconds = static_cast<std::time_t>(ZoneNow_s(settings) + settings.llClockOffset_s);
  std::tm tm{};
  gmtime_r(&seconds, &tm);
  int year = tm.tm_year + 1900 - 2000;
  if (year < 0) year = 0;
  if (year > 99) year = 99;
  return {ToBcd(tm.tm_sec) | ToBcd(tm.tm_min) << 8 | ToBcd(tm.tm_hour) << 16,
          ToBcd(tm.tm_mday) | ToBcd(tm.tm_mon + 1) << 8 | ToBcd(year) << 16};
}

bool SetCameraClock(CameraSettings& settings, const CameraTime& time) {
  auto sec = FromBcd(time.dwTimeWord, 0), min = FromBcd(time.dwTimeWord, 1),
       hour = FromBcd(time.dwTimeWord, 2);
  auto day = FromBcd(time.dwDateWord, 0), month = FromBcd(time.dwDateWord, 1),
       year = FromBcd(time.dwDateWord, 2);
  if (!sec || !min || !hour || !day || !month || !year) return false;
  if (*sec > 59 || *min > 59 || *hour > 23 || *month < 1 || *month > 12 || *day < 1) return false;
  std::tm tm{};
  tm.tm_year = *year + 100;
  tm.tm_mon = *month - 1;
  tm.tm_mday = *day;
  tm.tm_hour = *hour;
  tm.tm_min = *min;
  tm.tm_sec = *sec;
  std::time_t seconds = timegm(&tm);
  if (tm.tm_mday != *day) return false;  // timegm carried an impossible day into the next month
  settings.llClockOffset_s = static_cast<int64_t>(seconds) - ZoneNow_s(settings);
  return true;
}

}  // namespace camsim
