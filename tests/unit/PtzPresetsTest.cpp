/*
 * Checks the preset helpers against fixed tables. PresetChanges compares the camera's named
 * presets with an edited list and is expected to give only the differences: the sets first,
 * ascending by number, then the deletes, also ascending. A delete is a number with an empty name.
 * NamedPresets is expected to drop entries reported as a single blank.
 */
#include <gtest/gtest.h>

#include "device/PtzPresets.h"

namespace {

// One table row holds the camera's list, the edited list and the exact change list expected;
// szWhat names the row in a failure message.
struct PresetChangesCase {
  const char* szWhat;
  PresetNames camera;
  PresetNames edited;
  std::vector<PresetChange> expected;
};

const PresetChangesCase kCases[] = {
    {"nothing changed", {{1, "Gate"}, {5, "Porch"}}, {{1, "Gate"}, {5, "Porch"}}, {}},
    {"both empty", {}, {}, {}},
    {"rename 5 and delete 7",
     {{1, "Gate"}, {5, "Porch"}, {7, "Barn"}},
     {{1, "Gate"}, {5, "Yard"}},
     {{5, "Yard"}, {7, ""}}},
    {"a delete below a set still comes after it", {{2, "Old"}}, {{9, "New"}}, {{9, "New"}, {2, ""}}},
    {"sets and deletes each ascend",
     {{3, "C"}, {1, "A"}, {8, "H"}},
     {{6, "F"}, {4, "D"}},
     {{4, "D"}, {6, "F"}, {1, ""}, {3, ""}, {8, ""}}},
    {"clear sends one delete per named preset", {{1, "A"}, {255, "Z"}}, {}, {{1, ""}, {255, ""}}},
    {"a name differing only in case is a change", {{4, "gate"}}, {{4, "Gate"}}, {{4, "Gate"}}},
};

TEST(PtzPresetsTest, OnlyTheChangesSetsThenDeletes) {
  for (const PresetChangesCase& c : kCases)
    EXPECT_EQ(PresetChanges(c.camera, c.edited), c.expected) << c.szWhat;
}

// Unnamed presets come as " " in the reported list and are not names.
TEST(PtzPresetsTest, NamedPresetsLeaveOutTheUnnamed) {
  // Entries 1 and 4 are exactly one blank and are dropped, while 3 keeps its leading blank, so
  // only an exact single blank counts as unnamed.
  EXPECT_EQ(NamedPresets({{1, " "}, {2, "Gate"}, {3, " Gate"}, {4, " "}}),
            (PresetNames{{2, "Gate"}, {3, " Gate"}}));
}

}  // namespace
