#pragma once
// Editing a patrol schedule as the patrol dialog and velmoractl do: the presets of a tour group and
// the time ranges, kept in ascending order and never overlapping.
#include <cstdint>
#include <vector>

#include "protocol/CmdValidation.h"
#include "protocol/OnlineRecords.h"

using PatrolRanges = std::vector<PatrolTimeRange>;

// The record's ranges in record order, each one that is refused beside those before it (overlap,
// end before start, beyond ten) dropped; the result ascends.
PatrolRanges LoadPatrolRanges(const PatrolSchedule& schedule);
// Checks one more range (at most ten, end not before start, no overlap) and inserts it in order.
// Times are hour * 256 + minute.
Validation AddPatrolRange(PatrolRanges& ranges, uint8_t byGroup, uint32_t dwStart, uint32_t dwEnd);
// Writes the ranges (at most ten, the rest dropped) and their count into the record.
void StorePatrolRanges(PatrolSchedule& schedule, const PatrolRanges& ranges);

// Appends a preset to the group (at most 64).
Validation AddPatrolPreset(PatrolGroup& group, uint8_t byPreset);
// Removes the preset at the position, the later ones moving up; a position outside does nothing.
void RemovePatrolPreset(PatrolGroup& group, int nPosition);
