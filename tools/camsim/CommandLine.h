#pragma once
// camsim's command line: scenario files, quick cameras and global options, all fed through the
// scenario parser so that the command line and the files mean the same.
#include <optional>

#include "Scenario.h"

namespace camsim {

// The scenario to play, or nothing when only the usage was asked for. Throws CScenarioError.
std::optional<Scenario> ParseCommandLine(int argc, char** argv);

}  // namespace camsim
