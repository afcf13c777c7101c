// The patrol schedule (0x2F → 0xAF): operation 0 asks for the schedule, operation 1 sets it and is
// answered with the operation byte 1 alone. Wire form: u8 operation, u8 enabled, u8 group count,
// per group {u8 number, u8 preset count n, n presets}, u8 range count, per range {u8 group,
// u32 start, u32 end} with times as hour * 256 + minute.
#include <algorithm>
#include <cstddef>

#include "SimLog.h"
#include "SimSettings.h"

namespace camsim {
namespace {

constexpr uint8_t kCodePatrolAnswer = 0xAF;
constexpr uint8_t kOperationQuery = 0;
constexpr uint8_t kOperationSet = 1;
constexpr size_t kMaxGroupPresets = 64;
constexpr size_t kMaxRanges = 10;

SimAnswer ScheduleAnswer(const PatrolSchedule& schedule) {
  CWireWriter w;
  w.WriteU8(kOperationQuery);
  w.WriteU8(schedule.byEnabled);
  w.WriteU8(static_cast<uint8_t>(kPatrolGroups));
  for (size_t g = 0; g < kPatrolGroups; ++g) {
    w.WriteU8(static_cast<uint8_t>(g));
    w.WriteU8(static_cast<uint8_t>(schedule.groups[g].size()));
    w.WriteBytes(schedule.groups[g]);
  }
  w.WriteU8(static_cast<uint8_t>(schedule.ranges.size()));
  for (const PatrolRange& range : schedule.ranges) {
    w.WriteU8(range.byGroup);
    w.WriteU32(range.dwStart);
    w.WriteU32(range.dwEnd);
  }
  return {kCodePatrolAnswer, std::move(w.Data())};
}

// Reads a whole schedule; groups numbered 10 or more, presets beyond 64 in a group and ranges
// beyond 10 are read and dropped.
PatrolSchedule ReadSchedule(CWireReader& body, const char* pszLabel) {
  PatrolSchedule schedule;
  schedule.byEnabled = body.ReadU8();
  uint8_t nGroups = body.ReadU8();
  for (uint8_t i = 0; i < nGroups; ++i) {
    uint8_t byNumber = body.ReadU8();
    auto presets = body.ReadBytes(body.ReadU8());
    if (byNumber >= kPatrolGroups) {
      LogVerbose("%s: patrol group %u dropped", pszLabel, byNumber);
      continue;
    }
    size_t n = std::min(presets.size(), kMaxGroupPresets);
    schedule.groups[byNumber].assign(presets.begin(), presets.begin() + static_cast<std::ptrdiff_t>(n));
  }
  uint8_t nRanges = body.ReadU8();
  for (uint8_t i = 0; i < nRanges; ++i) {
    PatrolRange range;
    range.byGroup = body.ReadU8();
    range.dwStart = body.ReadU32();
    range.dwEnd = body.ReadU32();
    if (schedule.ranges.size() < kMaxRanges) schedule.ranges.push_back(range);
  }
  return schedule;
}

}  // namespace

std::optional<SimAnswer> AnswerPatrolSchedule(CSimTarget& target, CWireReader& body) {
  uint8_t byOperation = body.ReadU8();
  PatrolSchedule& schedule = target.CameraWide().patrol;
  if (byOperation == kOperationQuery) return ScheduleAnswer(schedule);
  if (byOperation != kOperationSet) {
    LogVerbose("%s: patrol schedule operation %u ignored", target.Label(), byOperation);
    return std::nullopt;
  }
  schedule = ReadSchedule(body, target.Label());
  LogVerbose("%s: patrol schedule set: %s, %zu time ranges", target.Label(),
             schedule.byEnabled ? "on" : "off", schedule.ranges.size());
  return SimAnswer{kCodePatrolAnswer, {kOperationSet}};
}

}  // namespace camsim
