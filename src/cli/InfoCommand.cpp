// velmoractl info: everything a camera has told, answer by answer, and what is still missing.
#include <cstdio>

#include "cli/CliSession.h"
#include "cli/CommandArgs.h"
#include "cli/Commands.h"
#include "cli/DeviceInfoPrinter.h"
#include "cli/JsonWriter.h"

namespace {
// Finds the camera, waits for its query plan, and then looks the record up again by id, because
// the record may disappear during the wait. Whatever arrived is printed either way, and a plan
// that did not finish gives EXIT_INCOMPLETE.
int RunInfo(CAppContext& app, CPollEventLoop& loop, const CameraCommandOptions& options) {
  CCliSession session(app, loop, options.uWait_s);
  const DeviceInfo* pFound = session.FindCamera(options.target);
  if (pFound == nullptr) return EXIT_NOT_FOUND;
  const uint32_t dwDVIPID = pFound->dwDVIPID;
  const bool bComplete = session.WaitForQueryPlan(dwDVIPID);
  const DeviceInfo* pDevice = session.Camera(dwDVIPID);
  if (pDevice == nullptr) {
    PrintCameraGone("info");
    return EXIT_NOT_FOUND;
  }
  // The parent record is passed along with the camera to work out which queries are still
  // unanswered.
  const std::vector<std::string> missing = MissingQueries(*pDevice, session.ParentOf(*pDevice));
  if (options.bJson) {
    CJsonWriter json;
    WriteDeviceInfo(json, *pDevice, missing);
    std::printf("%s\n", json.Text().c_str());
  } else {
    PrintDeviceInfo(stdout, *pDevice, missing);
  }
  return bComplete ? EXIT_OK : EXIT_INCOMPLETE;
}
}  // namespace

std::optional<CommandRun> ParseInfo(const std::vector<std::string>& args) {
  std::optional<CameraCommandOptions> options = ParseCameraCommand("info", args, 0, {});
  if (!options) return std::nullopt;
  // The parsed options are copied into the run, which executes later with the application context.
  return [options = *options](CAppContext& app, CPollEventLoop& loop) { return RunInfo(app, loop, options); };
}
