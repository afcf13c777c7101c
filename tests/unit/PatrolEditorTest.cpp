/*
 * Tests for the patrol editor's rules. AddPatrolRange keeps a range set sorted by start and
 * refuses ranges that overlap (touching counts), run backward or would be an eleventh, reporting
 * the refusal's text id through a Validation. LoadPatrolRanges turns a stored schedule into such a
 * set by dropping overlapping and backward entries and sorting. StorePatrolRanges writes the set
 * back in order and zeroes the slots past its count. Presets are added up to PATROL_MAX_PRESETS
 * and removed by position, ignoring positions out of range.
 */
#include <gtest/gtest.h>

#include "device/PatrolEditor.h"
#include "lang/TextIds.h"

namespace {

// Packs hour and minute as h*256+m, so T(9,0)=2304 and T(9,1)=2305; numeric order then follows
// clock order.
constexpr uint32_t T(uint32_t h, uint32_t m) { return h * 256 + m; }

struct Span {
  uint32_t dwStart, dwEnd;
  bool operator==(const Span&) const = default;
};

// Keeps only start and end, so the comparisons ignore the group number and any other field.
std::vector<Span> Spans(const PatrolRanges& ranges) {
  std::vector<Span> spans;
  for (const PatrolTimeRange& r : ranges) spans.push_back({r.dwStart, r.dwEnd});
  return spans;
}

struct AddCase {
  const char* szWhat;
  std::vector<Span> adds;      // in this order
  std::vector<Span> expected;  // what the set holds then
  // Matched against a Validation that is false when the add was accepted, which the test maps to
  // 0.
  uint32_t dwLastError;        // text of the last add's refusal; 0: accepted
};

// Touching ends (9:00 then 9:00) count as overlap, one minute apart does not, a zero-length range
// (9:00 to 9:00) is accepted, and a backward range is refused even on an empty set.
const AddCase kAddCases[] = {
    {"touching ranges overlap",
     {{T(8, 0), T(9, 0)}, {T(9, 0), T(10, 0)}},
     {{T(8, 0), T(9, 0)}},
     IDS_HINT_OVERLAP_TIME},
    {"a minute apart both stay",
     {{T(8, 0), T(9, 0)}, {T(9, 1), T(10, 0)}},
     {{T(8, 0), T(9, 0)}, {T(9, 1), T(10, 0)}},
     0},
    {"an earlier range goes first",
     {{T(12, 0), T(13, 0)}, {T(7, 0), T(7, 30)}, {T(9, 0), T(9, 0)}},
     {{T(7, 0), T(7, 30)}, {T(9, 0), T(9, 0)}, {T(12, 0), T(13, 0)}},
     0},
    {"one inside another",
     {{T(8, 0), T(12, 0)}, {T(9, 0), T(10, 0)}},
     {{T(8, 0), T(12, 0)}},
     IDS_HINT_OVERLAP_TIME},
    {"end before start", {{T(12, 0), T(11, 59)}}, {}, IDS_HINT_MT_TIME_ERROR},
};

TEST(PatrolEditorTest, RangesStayOrderedAndApart) {
  for (const AddCase& c : kAddCases) {
    PatrolRanges ranges;
    Validation last;
    // Each case starts from an empty set and keeps only the final add's result, so earlier adds
    // are checked only through the resulting set.
    for (const Span& s : c.adds) last = AddPatrolRange(ranges, 2, s.dwStart, s.dwEnd);
    EXPECT_EQ(Spans(ranges), c.expected) << c.szWhat;
    EXPECT_EQ(last ? last->dwTextId : 0u, c.dwLastError) << c.szWhat;
  }
}

TEST(PatrolEditorTest, EleventhRangeRefused) {
  PatrolRanges ranges;
  // Ten half-hour ranges, one at each hour from 0 to 9, fill the set; the eleventh is refused and
  // the set stays at ten.
  for (uint32_t h = 0; h < 10; ++h) ASSERT_FALSE(AddPatrolRange(ranges, 1, T(h, 0), T(h, 30)));
  const Validation error = AddPatrolRange(ranges, 1, T(20, 0), T(21, 0));
  ASSERT_TRUE(error);
  EXPECT_EQ(error->dwTextId, IDS_HINT_MAX_TIMERANGE);
  EXPECT_EQ(ranges.size(), 10u);
}

// A record as a camera may hold it: out of order, with an overlap and a backward range.
TEST(PatrolEditorTest, LoadDropsOverlapsAndStoreWritesInOrder) {
  // Each stored entry's group number is its index, so the assertions below can tell which entry
  // survived: group 1 is the 8:00 entry stored second, and group 4 is 13:00.
  PatrolSchedule schedule;
  const Span stored[] = {{T(10, 0), T(11, 0)},
                         {T(8, 0), T(9, 0)},
                         {T(10, 30), T(12, 0)},
                         {T(15, 0), T(14, 0)},
                         {T(13, 0), T(13, 0)}};
  schedule.byTimeRangeCount = std::size(stored);
  for (size_t i = 0; i < std::size(stored); ++i) {
    schedule.ranges[i].byGroupNumber = static_cast<uint8_t>(i);
    schedule.ranges[i].dwStart = stored[i].dwStart;
    schedule.ranges[i].dwEnd = stored[i].dwEnd;
  }
  // 10:30-12:00 overlaps the 10:00-11:00 entry stored before it and is dropped; 15:00-14:00 runs
  // backward and is dropped; the remaining three come out sorted.
  const PatrolRanges ranges = LoadPatrolRanges(schedule);
  EXPECT_EQ(Spans(ranges),
            (std::vector<Span>{{T(8, 0), T(9, 0)}, {T(10, 0), T(11, 0)}, {T(13, 0), T(13, 0)}}));
  EXPECT_EQ(ranges[0].byGroupNumber, 1);
  EXPECT_EQ(ranges[2].byGroupNumber, 4);

  // Slots 3 and 4 held entries before the store, so the zero checks show they are cleared rather
  // than left as they were.
  StorePatrolRanges(schedule, ranges);
  EXPECT_EQ(schedule.byTimeRangeCount, 3);
  EXPECT_EQ(schedule.ranges[1].dwStart, T(10, 0));
  EXPECT_EQ(schedule.ranges[3].dwStart, 0u);  // slots beyond the count are emptied
  EXPECT_EQ(schedule.ranges[4].dwEnd, 0u);
}

TEST(PatrolEditorTest, PresetsAddUpToSixtyFourAndRemoveByPosition) {
  PatrolGroup group;
  // After 5, 7, 9 and 11, removing position 1 takes out 7 and shifts the rest down. Position 3
  // (equal to the new count) and -1 change nothing, and the freed slot at the end reads 0.
  for (uint8_t p : {5, 7, 9, 11}) ASSERT_FALSE(AddPatrolPreset(group, p));
  RemovePatrolPreset(group, 1);
  RemovePatrolPreset(group, 3);  // beyond the count: nothing
  RemovePatrolPreset(group, -1);
  ASSERT_EQ(group.byPresetCount, 3);
  EXPECT_EQ(std::vector<int>(group.byPresets, group.byPresets + 4), (std::vector<int>{5, 9, 11, 0}));
  while (group.byPresetCount < PATROL_MAX_PRESETS) ASSERT_FALSE(AddPatrolPreset(group, 1));
  const Validation error = AddPatrolPreset(group, 2);
  ASSERT_TRUE(error);
  // The preset limit reuses the time-range limit's text, with 64 as its argument.
  EXPECT_EQ(error->dwTextId, IDS_HINT_MAX_TIMERANGE);
  EXPECT_EQ(error->args, (std::vector<int64_t>{64}));
}

}  // namespace
