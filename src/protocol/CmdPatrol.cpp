/*
 * Writes the patrol schedule record as the 0x2F body and reads the 0xAF answer. Both follow one
 * layout: operation, enable, group count, each group as number, preset count and presets, then a
 * range count and ranges of a group byte and two 32-bit words. The builder writes fixed slots; the
 * reader places each group by the number it carries.
 */
#include "protocol/CmdPatrol.h"

#include <algorithm>

namespace {
constexpr uint8_t PATROL_MAX_RANGE_GROUP = 9;
// Largest body: 3 leading bytes, each group's number, count and full preset list, the range count,
// then every range at 1 + 4 + 4 bytes.
constexpr size_t PATROL_WIRE_MAX = 3 + PATROL_GROUPS * (2 + PATROL_MAX_PRESETS) + 1 + PATROL_TIME_RANGES * 9;
}  // namespace

CmdBody BuildPatrolScheduleBody(PatrolSchedule& s) {
  // The caller's record is changed here, since every slot is written whether used or not.
  s.byGroupCount = PATROL_GROUPS;
  const size_t nRanges = std::min<size_t>(s.byTimeRangeCount, PATROL_TIME_RANGES);
  return WriteBody(PATROL_WIRE_MAX, [&](CPacket& p) {
    p.WriteU8(s.byOperation);
    p.WriteU8(s.bEnable);
    p.WriteU8(s.byGroupCount);
    for (size_t g = 0; g < PATROL_GROUPS; ++g) {
      const PatrolGroup& group = s.groups[g];
      const uint8_t byCount = std::min<uint8_t>(group.byPresetCount, PATROL_MAX_PRESETS);
      // The slot index goes out as the group number; the record's byGroupNumber is not sent.
      p.WriteU8(static_cast<uint8_t>(g));
      p.WriteU8(byCount);
      p.WriteBytes(group.byPresets, byCount);
    }
    p.WriteU8(static_cast<uint8_t>(nRanges));
    for (size_t j = 0; j < nRanges; ++j) {
      p.WriteU8(s.ranges[j].byGroupNumber);
      p.WriteU32(s.ranges[j].dwStart);
      p.WriteU32(s.ranges[j].dwEnd);
    }
  });
}

CmdBody BuildPatrolQueryBody() {
  PatrolSchedule query;
  return BuildPatrolScheduleBody(query);
}

PatrolSchedule ReadPatrolSchedule(CPacket& body) {
  PatrolSchedule s;
  s.byOperation = body.ReadU8();
  if (s.byOperation == PATROL_OP_SET) return s;
  s.bEnable = body.ReadU8();
  s.byGroupCount = std::min<uint8_t>(body.ReadU8(), PATROL_GROUPS);
  for (size_t i = 0; i < s.byGroupCount; ++i) {
    const uint8_t byNumber = body.ReadU8();
    const uint8_t byCount = std::min<uint8_t>(body.ReadU8(), PATROL_MAX_PRESETS);
    uint8_t presets[PATROL_MAX_PRESETS];
    // Presets are read before the number is checked, so a dropped group still consumes its bytes
    // and the ranges after it stay aligned.
    body.ReadBytes(presets, byCount);
    if (byNumber >= PATROL_GROUPS) continue;
    // A repeated number overwrites the earlier group; slots no group names keep their defaults.
    PatrolGroup& group = s.groups[byNumber];
    group.byGroupNumber = byNumber;
    group.byPresetCount = byCount;
    std::copy_n(presets, byCount, group.byPresets);
  }
  s.byTimeRangeCount = std::min<uint8_t>(body.ReadU8(), PATROL_TIME_RANGES);
  for (size_t j = 0; j < s.byTimeRangeCount; ++j) {
    PatrolTimeRange& range = s.ranges[j];
    range.byGroupNumber = std::min(body.ReadU8(), PATROL_MAX_RANGE_GROUP);
    range.dwStart = body.ReadU32();
    range.dwEnd = body.ReadU32();
  }
  return s;
}
