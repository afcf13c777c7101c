/*
 * Turns the camera's reported preset names and the user's edited names into a list of preset-name
 * commands, sends that list, and formats preset labels.
 */
#include "device/PtzPresets.h"

#include "device/CameraTypes.h"
#include "device/IDeviceManager.h"
#include "lang/LanguageTable.h"
#include "lang/TextIds.h"
#include "platform/TextConv.h"
#include "protocol/EngCmd.h"

namespace {
constexpr uint32_t PRESET_AUTO_PATROL_360 = 97;
}  // namespace

PresetNames NamedPresets(const PresetNames& reported) {
  PresetNames named;
  for (const auto& [uNumber, szName] : reported)
    if (szName != " ") named.emplace(uNumber, szName);
  return named;
}

std::vector<PresetChange> PresetChanges(const PresetNames& camera, const PresetNames& edited) {
  std::vector<PresetChange> changes;
  for (const auto& [uNumber, szName] : edited) {
    const auto found = camera.find(uNumber);
    // Camera {1: A, 2: B} and edited {1: A, 3: C} give "set 3 to C", then "delete 2"; preset 1 is
    // unchanged and sends nothing.
    if (found == camera.end() || found->second != szName)
      changes.push_back({static_cast<uint16_t>(uNumber), szName});
  }
  for (const auto& [uNumber, szName] : camera)
    if (!edited.contains(uNumber)) changes.push_back({static_cast<uint16_t>(uNumber), {}});
  return changes;
}

bool SendPresetChanges(CEngCmd& engCmd, uint32_t dwDVIPID, const std::vector<PresetChange>& changes) {
  for (const PresetChange& change : changes)
    if (!engCmd.Cmd_PTZPresetName(dwDVIPID, change.usNumber, change.szName)) return false;
  return true;
}

std::u16string PresetLabel(uint32_t uNumber, const PresetNames& names, bool bAutoPatrol360) {
  std::u16string szLabel = Utf8ToUtf16(std::to_string(uNumber)) + u"--";
  // Preset 97 shows the rotate-360 text in place of its reported name only when the caller says
  // the camera has that patrol.
  if (uNumber == PRESET_AUTO_PATROL_360 && bAutoPatrol360) return szLabel + GetText(IDS_ST_ROTATE_360DEGREES);
  if (const auto found = names.find(uNumber); found != names.end()) szLabel += Utf8ToUtf16(found->second);
  return szLabel;
}

bool HasAutoPatrol360(const IDeviceManager& devices, uint32_t dwDVIPID) {
  // TestSubType receives a lookup into the device manager, not the manager itself.
  return TestSubType(dwDVIPID,
                     [&](uint32_t dwId, uint32_t dwMask) { return devices.GetDevice(dwId, dwMask); });
}
