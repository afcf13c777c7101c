#pragma once
// The keys of each scenario section and what they set. Each function returns false for a key that
// the section does not know and throws CScenarioError for a bad value.
#include <string_view>

#include "Scenario.h"

namespace camsim {

bool ApplyGlobalKey(Scenario& scenario, std::string_view key, std::string_view value);
bool ApplyFaultKey(FaultConfig& faults, std::string_view key, std::string_view value);
bool ApplyCameraKey(CameraConfig& camera, std::string_view key, std::string_view value);
bool ApplyChildKey(ChildConfig& child, std::string_view key, std::string_view value);

}  // namespace camsim
