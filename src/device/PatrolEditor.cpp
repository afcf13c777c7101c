/*
 * Edits patrol schedules through a working list. LoadPatrolRanges rebuilds the list by adding each
 * record range through AddPatrolRange, and StorePatrolRanges writes the list back. Preset lists
 * are edited in place in the group record.
 */
#include "device/PatrolEditor.h"

#include <algorithm>
#include <cstring>

PatrolRanges LoadPatrolRanges(const PatrolSchedule& schedule) {
  PatrolRanges ranges;
  // The count is capped so that a larger count in the record never reads past the array; a range
  // that AddPatrolRange refuses is dropped, since its result is ignored.
  const int nCount = std::min<int>(schedule.byTimeRangeCount, PATROL_TIME_RANGES);
  for (int i = 0; i < nCount; ++i) {
    const PatrolTimeRange& range = schedule.ranges[i];
    AddPatrolRange(ranges, range.byGroupNumber, range.dwStart, range.dwEnd);
  }
  return ranges;
}

Validation AddPatrolRange(PatrolRanges& ranges, uint8_t byGroup, uint32_t dwStart, uint32_t dwEnd) {
  if (Validation error = ValidatePatrolTimeRangeAdd(ranges, dwStart, dwEnd)) return error;
  PatrolTimeRange range;
  range.byGroupNumber = byGroup;
  range.dwStart = dwStart;
  range.dwEnd = dwEnd;
  // The new range goes before the first range that starts after its end: with 8:00-9:00 and
  // 12:00-13:00, a new 10:00-11:00 (2560-2816) goes before 12:00 (3072).
  const auto at = std::find_if(ranges.begin(), ranges.end(),
                               [&](const PatrolTimeRange& other) { return other.dwStart > dwEnd; });
  ranges.insert(at, range);
  return std::nullopt;
}

void StorePatrolRanges(PatrolSchedule& schedule, const PatrolRanges& ranges) {
  const size_t nCount = std::min<size_t>(ranges.size(), PATROL_TIME_RANGES);
  for (size_t i = 0; i < PATROL_TIME_RANGES; ++i)
    schedule.ranges[i] = i < nCount ? ranges[i] : PatrolTimeRange{};
  schedule.byTimeRangeCount = static_cast<uint8_t>(nCount);
}

Validation AddPatrolPreset(PatrolGroup& group, uint8_t byPreset) {
  if (Validation error = ValidatePatrolPresetAdd(group)) return error;
  group.byPresets[group.byPresetCount++] = byPreset;
  return std::nullopt;
}

void RemovePatrolPreset(PatrolGroup& group, int nPosition) {
  if (nPosition < 0 || nPosition >= std::min<int>(group.byPresetCount, PATROL_MAX_PRESETS)) return;
  // Removing position 1 of three presets moves one byte down; the freed last slot is then zeroed
  // and the count becomes two.
  std::memmove(&group.byPresets[nPosition], &group.byPresets[nPosition + 1],
               size_t(group.byPresetCount - nPosition - 1));
  group.byPresets[--group.byPresetCount] = 0;
}
