// velmoractl get and set: one camera setting read, or checked, sent and read back.
#include <cstdio>

#include "cli/CameraSettings.h"
#include "cli/CommandArgs.h"
#include "cli/Commands.h"
#include "device/DeviceManager.h"

namespace {
// ParseSettings builds this and the run closure copies it; pSetting is never null, since parsing
// fails on an unknown name.
struct SettingsRequest {
  CameraCommandOptions camera;
  const CameraSetting* pSetting;
  std::vector<std::string> values;  // set only
  bool bSet;
};

// For JSON the object gets the camera and setting name, and Show adds the value to the writer;
// with no writer, Show prints the value itself.
int PrintValue(SettingRun& run, const SettingsRequest& request) {
  if (request.camera.bJson) {
    CJsonWriter json;
    json.BeginObject()
        .Value("camera", CameraIdHex(run.device.dwDVIPID))
        .Value("setting", request.pSetting->pszName);
    request.pSetting->Show(run, &json);
    json.EndObject();
    std::printf("%s\n", json.Text().c_str());
  } else {
    request.pSetting->Show(run, nullptr);
  }
  return EXIT_OK;
}

// What an action sent, since it has no value to read back.
int PrintSent(const SettingRun& run, const SettingsRequest& request) {
  const std::string szCamera = CameraIdHex(run.device.dwDVIPID);
  if (request.camera.bJson) {
    CJsonWriter json;
    json.BeginObject()
        .Value("camera", szCamera)
        .Value("setting", request.pSetting->pszName)
        .Value("sent", true);
    json.EndObject();
    std::printf("%s\n", json.Text().c_str());
    return EXIT_OK;
  }
  // The text line repeats the setting name followed by the values that were sent.
  std::string szWhat = request.pSetting->pszName;
  for (const std::string& value : request.values) szWhat += " " + value;
  std::printf("sent to %s: %s\n", szCamera.c_str(), szWhat.c_str());
  return EXIT_OK;
}

// Finds the camera and holds its record, then either sets and reads back or only reads; every exit
// code is decided here.
int RunSettings(CAppContext& app, CPollEventLoop& loop, const SettingsRequest& request) {
  CCliSession session(app, loop, request.camera.uWait_s);
  DeviceInfo* pDevice = session.FindCamera(request.camera.target);
  if (pDevice == nullptr) return EXIT_NOT_FOUND;
  // The run keeps the record across its waits.
  const CDeviceHold hold(app.DeviceManager(), pDevice->dwDVIPID);
  // The run refers to *pDevice, which the hold keeps valid for the whole function.
  SettingRun run{session, loop, *pDevice};
  const CameraSetting& setting = *request.pSetting;

  if (request.bSet) {
    ApplyResult result = setting.Apply(run, request.values);
    // Refused gives EXIT_REFUSED, and any other outcome that is not Sent gives EXIT_INCOMPLETE; a
    // Sent result with a message prints it as a note and goes on.
    if (result.enOutcome != ApplyResult::Sent) {
      std::fprintf(stderr, "velmoractl: set %s: %s\n", setting.pszName, result.szMessage.c_str());
      return result.enOutcome == ApplyResult::Refused ? EXIT_REFUSED : EXIT_INCOMPLETE;
    }
    if (!result.szMessage.empty())
      std::fprintf(stderr, "velmoractl: set %s: %s\n", setting.pszName, result.szMessage.c_str());
    if (setting.Fetch == nullptr) return PrintSent(run, request);  // an action: nothing to read back
  }
  // A get of an action is a usage error, found only after the camera has been reached.
  if (setting.Fetch == nullptr) {
    std::fprintf(stderr, "velmoractl: get %s: an action, it has no value to read\n", setting.pszName);
    return EXIT_USAGE;
  }
  // Set falls through to here too, so a sent value is read back from the camera before it is
  // printed.
  if (!setting.Fetch(run)) {
    std::fprintf(stderr, "velmoractl: %s: the camera did not report it in time\n", setting.pszName);
    return EXIT_INCOMPLETE;
  }
  return PrintValue(run, request);
}

std::optional<CommandRun> ParseSettings(const char* pszCommand, const std::vector<std::string>& args,
                                        bool bSet) {
  // The first positional value is the setting name; for set, the rest are its values.
  std::optional<CameraCommandOptions> camera = ParseCameraCommand(pszCommand, args, 1, {});
  if (!camera) return std::nullopt;
  const CameraSetting* pSetting = FindCameraSetting(camera->values.front());
  if (pSetting == nullptr) {
    std::string names;
    // An unknown name prints every setting name from AllCameraSettings.
    for (const CameraSetting* p : AllCameraSettings()) names += std::string(" ") + p->pszName;
    std::fprintf(stderr, "velmoractl: %s: unknown setting %s; settings:%s\n", pszCommand,
                 camera->values.front().c_str(), names.c_str());
    return std::nullopt;
  }
  SettingsRequest request{*camera, pSetting, {camera->values.begin() + 1, camera->values.end()}, bSet};
  // Get takes nothing after the name.
  if (!bSet && !request.values.empty()) {
    std::fprintf(stderr, "velmoractl: get: unexpected argument: %s\n", request.values.front().c_str());
    return std::nullopt;
  }
  return [request](CAppContext& app, CPollEventLoop& loop) { return RunSettings(app, loop, request); };
}
}  // namespace

// Get and set share one parser, and bSet selects which run RunSettings makes.
std::optional<CommandRun> ParseGet(const std::vector<std::string>& args) {
  return ParseSettings("get", args, false);
}
std::optional<CommandRun> ParseSet(const std::vector<std::string>& args) {
  return ParseSettings("set", args, true);
}
