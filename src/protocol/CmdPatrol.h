#pragma once
// The patrol schedule (tour groups of presets and their time ranges): request body and answer.
#include <cstdint>

#include "protocol/CmdBody.h"
#include "protocol/OnlineRecords.h"

constexpr uint8_t CMD_AUTO_SCAN_SCHEDULE = 0x2F;
constexpr uint8_t PATROL_OP_QUERY = 0;
constexpr uint8_t PATROL_OP_SET = 1;

// 0x2F: always ten groups numbered 0 to 9 with their presets from the record. The record's group
// count is set to 10, as it goes out.
CmdBody BuildPatrolScheduleBody(PatrolSchedule& schedule);
// The query: operation 0, disabled, ten empty groups, no time range (24 bytes).
CmdBody BuildPatrolQueryBody();
// 0xAF. An answer with operation 1 acknowledges a set: the rest of the record stays zero. Counts
// above their limits are cut (groups 10, presets 64, ranges 10), a range group above 9 is stored as
// 9, and a tour group numbered 10 or more is read and dropped.
PatrolSchedule ReadPatrolSchedule(CPacket& body);
