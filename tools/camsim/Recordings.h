#pragma once
// The recordings on a simulated camera's SD card and what the record queries read from them:
// the dates, the marks of the hours of a date and of the minutes of an hour, the time range.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace camsim {

// Mark bytes: bit 0 recordings present; bit 1 (inside the kind mask 0x1E) an alarm recording.
constexpr uint8_t kMarkRecording = 0x01;
constexpr uint8_t kMarkAlarm = 0x03;

struct RecordingConfig {
  uint32_t dwDate = 0;    // yyyymmdd
  uint32_t uStart_s = 0;  // seconds of the day, start included
  uint32_t uEnd_s = 0;    // seconds of the day, end excluded, at most 86400
  bool bAlarm = false;    // the second kind of recording
};

// "yyyymmdd hh:mm:ss-hh:mm:ss [alarm]"; the end may be 24:00:00. Throws CScenarioError.
RecordingConfig ParseRecording(std::string_view value);

struct RecordTimeRange {
  uint32_t dwStart;  // record times: the camera's wall clock counted as UTC
  uint32_t dwEnd;
};

// Seconds since 1970-01-01 00:00:00 of yyyymmdd plus seconds of the day.
uint32_t RecordTimeOf(uint32_t dwDate, uint32_t uSecondOfDay);

std::vector<uint32_t> RecordDates(const std::vector<RecordingConfig>& recordings);  // ascending, once each
std::array<uint8_t, 24> HourMarks(const std::vector<RecordingConfig>& recordings, uint32_t dwDate);
std::array<uint8_t, 60> MinuteMarks(const std::vector<RecordingConfig>& recordings, uint32_t dwDate,
                                    uint32_t uHour);
// From the earliest start to the latest end; nothing without recordings.
std::optional<RecordTimeRange> RecordRange(const std::vector<RecordingConfig>& recordings);
// What a playback from dwFrom to dwTo (record times, dwTo excluded) plays: the recorded stretches
// in that window, ascending, overlapping ones joined.
std::vector<RecordTimeRange> RecordedStretches(const std::vector<RecordingConfig>& recordings,
                                               uint32_t dwFrom, uint32_t dwTo);

}  // namespace camsim
