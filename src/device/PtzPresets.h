#pragma once
// Preset names as the preset manager edits them, and the commands that bring the camera from its
// names to the edited ones.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class CEngCmd;
class IDeviceManager;

// Preset number -> name (UTF-8).
using PresetNames = std::map<uint32_t, std::string>;

// The named presets of a reported list: the camera reports every preset, and one without a name
// is kept as " ".
PresetNames NamedPresets(const PresetNames& reported);

// One preset-name command: a name to set, or an empty name for a delete.
struct PresetChange {
  uint16_t usNumber = 0;
  std::string szName;
  bool operator==(const PresetChange&) const = default;
};

// Only what differs: first the sets (a number new in the edited names, or named differently there),
// then the deletes (a number the edited names no longer have), each in ascending preset number.
std::vector<PresetChange> PresetChanges(const PresetNames& camera, const PresetNames& edited);

// A preset as the preset lists show it: "5--Gate", "5--" without a name; preset 97 of a camera with
// the 360-degree automatic patrol (bAutoPatrol360) "97--360 Auto Patrol" in the current language.
std::u16string PresetLabel(uint32_t uNumber, const PresetNames& names, bool bAutoPatrol360);

// Whether the camera's preset 97 is the 360-degree automatic patrol (the sub-type test).
bool HasAutoPatrol360(const IDeviceManager& devices, uint32_t dwDVIPID);

// Sends the changes in order; false when one of them could not be sent (the rest are not tried).
bool SendPresetChanges(CEngCmd& engCmd, uint32_t dwDVIPID, const std::vector<PresetChange>& changes);
