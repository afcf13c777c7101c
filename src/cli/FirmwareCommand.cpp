// velmoractl firmware: sends a firmware image to one or several cameras in parallel through the
// firmware update model, as the update dialog does, and prints each camera's final status.
#include <unistd.h>

#include <cstdio>
#include <set>

#include "cli/CameraSettings.h"
#include "cli/CliSession.h"
#include "cli/CommandArgs.h"
#include "cli/Commands.h"
#include "cli/DeviceInfoPrinter.h"
#include "cli/JsonWriter.h"
#include "config/ConfigFileManager.h"
#include "device/CameraSelection.h"
#include "firmware/FirmwareUpdate.h"
#include "lang/LanguageTable.h"
#include "lang/TextIds.h"
#include "platform/SecureWipe.h"
#include "platform/TextConv.h"
#include "record/DownloadRecordManager.h"

namespace {
// This is the ceiling for the whole wait after Update() starts. If it is reached, the results are
// printed as they stand and the exit code follows each task's bSucceeded.
constexpr unsigned MAX_UPDATE_SECONDS = 3600;  // a guard: a camera without progress fails after 180 s
// Each turn of the wait runs the event loop for 50 ms and then checks IsIdle() again, so the end
// of the update is noticed at most one slice late.
constexpr uint32_t SLICE_MS = 50;

// ParseFirmware fills this request and the returned run copies it. uWait_s is handed to
// CCliSession as its wait in seconds, and --wait can raise it up to 3600.
struct FirmwareRequest {
  std::string szImage;
  std::vector<CCameraTarget> targets;
  unsigned uWait_s = 15;
  bool bJson = false;
  bool bPasswordStdin = false;
};

// One line per camera, in the order of the cameras; read before anything is sent.
std::vector<std::optional<std::string>> ReadPasswords(size_t nCount, bool bPasswordStdin) {
  // Without --password-stdin every entry stays empty, so a camera that asks for a password is
  // refused with a hint instead of being tried.
  std::vector<std::optional<std::string>> passwords(nCount);
  if (bPasswordStdin)
    for (auto& szPassword : passwords) szPassword = ReadSecretLine();
  return passwords;
}

// JSON mode writes a single object holding the image, its version and one entry per task, in
// ToUpdate() order. Text mode prints each camera's id and its final row.
void PrintResult(const FirmwareRequest& request, const CFirmwareUpdate& update) {
  if (request.bJson) {
    CJsonWriter json;
    json.BeginObject()
        .Value("image", request.szImage)
        .Value("version", update.ImageVersion())
        .BeginArray("cameras");
    for (const UpdateTask& task : update.ToUpdate())
      json.BeginObject()
          .Value("camera", CameraIdHex(task.dwDVIPID))
          .Value("name", Utf16ToUtf8(task.szName))
          .Value("version", Utf16ToUtf8(task.szVersion))
          .Value("status", Utf16ToUtf8(GetText(task.dwStatusTextId)))
          .Value("row", Utf16ToUtf8(task.szRow))
          .Value("succeeded", task.bSucceeded)
          .EndObject();
    json.EndArray().EndObject();
    std::printf("%s\n", json.Text().c_str());
    return;
  }
  for (const UpdateTask& task : update.ToUpdate())
    std::printf("%s %s\n", CameraIdHex(task.dwDVIPID).c_str(), TerminalText(Utf16ToUtf8(task.szRow)).c_str());
}

// Resolves every target to a camera id, waits for each camera to report its version, moves each
// one into the update list, then drives the loop until the update is idle or the ceiling is hit.
// It returns EXIT_UPDATE_FAILED if any task did not succeed.
int RunFirmware(CAppContext& app, CPollEventLoop& loop, const FirmwareRequest& request) {
  std::vector<std::optional<std::string>> passwords =
      ReadPasswords(request.targets.size(), request.bPasswordStdin);
  // The destructor of this guard wipes every password that was read, on every return path,
  // including the early refusals below.
  struct WipeAll {
    std::vector<std::optional<std::string>>& texts;
    ~WipeAll() {
      for (auto& szText : texts)
        if (szText) SecureWipe(*szText);
    }
  } wipe{passwords};

  CCliSession session(app, loop, request.uWait_s);
  // Cameras are kept by id: a record may be forgotten during any wait.
  std::vector<uint32_t> cameras;
  for (const CCameraTarget& target : request.targets) {
    const DeviceInfo* pDevice = session.FindCamera(target);
    // The run stops at the first target that cannot be found, before anything is sent to any
    // camera.
    if (pDevice == nullptr) return EXIT_NOT_FOUND;
    if (pDevice->enCameraType == CHILD) {
      std::fprintf(stderr, "velmoractl: firmware: %s is a recorder's channel: name the recorder\n",
                   target.Text().c_str());
      return EXIT_REFUSED;
    }
    // The ids stay in target order, so cameras[i], request.targets[i] and passwords[i] refer to
    // the same target. A camera named twice appears twice here.
    cameras.push_back(pDevice->dwDVIPID);
  }
  // The rows show each camera's firmware version.
  const auto gone = [&]() -> std::optional<size_t> {
    for (size_t i = 0; i < cameras.size(); ++i)
      if (session.Camera(cameras[i]) == nullptr) return i;
    return std::nullopt;
  };
  // gone() runs first in the predicate, so the Camera() dereferences below never see null. A
  // vanished camera ends the wait early. A timeout only warns, and the run goes on.
  if (!session.WaitUntil([&] {
        if (gone()) return true;
        for (uint32_t dwId : cameras)
          if (!session.Camera(dwId)->stQueryDone.bCmdGetVersion) return false;
        return true;
      }))
    std::fprintf(stderr, "velmoractl: firmware: not every camera told its version in time; going on\n");
  if (const std::optional<size_t> nGone = gone()) {
    PrintCameraGone(("firmware: " + request.targets[*nGone].Text()).c_str());
    return EXIT_NOT_FOUND;
  }

  CFirmwareUpdate update(loop, session.Devices(), app.EngOffCmd(), &app.DownloadRecordManager());
  update.SetNoProgressLimit(app.Config().GetFirmwareNoProgressLimit());
  update.SetImagePath(request.szImage);
  // Open() is called before the moves below, which look each camera up in Unselected().
  update.Open();
  std::set<uint32_t> moved;
  for (size_t i = 0; i < cameras.size(); ++i) {
    // A camera named twice is moved only once. Because i still indexes the targets, the password
    // given on the first of its lines is the one used.
    if (!moved.insert(cameras[i]).second) continue;  // named twice
    // TryPassword is called only when a line was read for this camera. Without one, confirm
    // returns false.
    const auto confirm = [&](const DeviceInfo& device) {
      return passwords[i] && TryPassword(session.Devices(), device, *passwords[i]);
    };
    // Linear search by id. If the id is absent, nIndex ends equal to Unselected().size().
    size_t nIndex = 0;
    while (nIndex < update.Unselected().size() && update.Unselected()[nIndex].dwDVIPID != cameras[i])
      ++nIndex;
    const MoveResult enResult = update.MoveToUpdate(nIndex, confirm);
    // When a password was given it was wrong, so the language table's hint is shown. When none was
    // given, the user is told how to supply one.
    if (enResult == MoveResult::PasswordNotConfirmed) {
      std::fprintf(stderr, "velmoractl: firmware: %s: %s\n", request.targets[i].Text().c_str(),
                   passwords[i]
                       ? Utf16ToUtf8(GetText(IDS_HINT_PASSERR)).c_str()
                       : "the camera has a password: give one line per camera with --password-stdin");
      return EXIT_REFUSED;
    }
    // Any result other than Moved refuses the whole run. This happens before Update() starts, so
    // no camera is updated when one of them cannot be.
    if (enResult != MoveResult::Moved) {
      std::fprintf(stderr, "velmoractl: firmware: %s cannot be updated now\n",
                   request.targets[i].Text().c_str());
      return EXIT_REFUSED;
    }
  }

  // In JSON mode the version goes into the final object instead. An empty ImageVersion() prints
  // the "not found in directory" text.
  if (!request.bJson) {
    const std::u16string szVersion = update.ImageVersion().empty() ? GetText(IDS_ST_NOTFINDVERSIONINDIR)
                                                                   : GetText(IDS_ST_VERSIONINDIR) + u" " +
                                                                         Utf8ToUtf16(update.ImageVersion());
    std::printf("%s\n", TerminalText(Utf16ToUtf8(szVersion)).c_str());
  }
  // Rows are printed live only on a terminal. Piped or JSON output gets only the final result from
  // PrintResult.
  const bool bTerminal = !request.bJson && isatty(STDOUT_FILENO) == 1;
  // The observer captures locals by reference and is cleared once the wait ends, so no row is
  // printed while PrintResult writes.
  update.SetObserver([&](UpdateChange enChange, const UpdateTask* pTask) {
    if (bTerminal && enChange == UpdateChange::Row) {
      std::printf("%s %s\n", CameraIdHex(pTask->dwDVIPID).c_str(),
                  TerminalText(Utf16ToUtf8(pTask->szRow)).c_str());
      std::fflush(stdout);
    }
  });
  update.Update();
  // Example: if NowMs() is 5000, the wait ends by 3,605,000 ms at the latest.
  const uint64_t ulEnd_ms = loop.NowMs() + uint64_t{MAX_UPDATE_SECONDS} * 1000;
  while (!update.IsIdle() && loop.NowMs() < ulEnd_ms) loop.RunFor(SLICE_MS);
  update.SetObserver({});
  PrintResult(request, update);
  for (const UpdateTask& task : update.ToUpdate())
    if (!task.bSucceeded) return EXIT_UPDATE_FAILED;
  return EXIT_OK;
}
}  // namespace

// The image must be readable and at least one CAMERA must be named before any run is returned, so
// these errors appear without touching the network.
std::optional<CommandRun> ParseFirmware(const std::vector<std::string>& args) {
  CCommandArgs cmd(args, {"--image", "--wait"}, {"--json", "--password-stdin"});
  if (!cmd.Ok()) {
    std::fprintf(stderr, "velmoractl: firmware: %s\n", cmd.Error().c_str());
    return std::nullopt;
  }
  FirmwareRequest request;
  const std::optional<std::string> image = cmd.Value("--image");
  if (!image || image->empty()) {
    std::fprintf(stderr, "velmoractl: firmware: --image FILE is needed\n");
    return std::nullopt;
  }
  // access() only checks that the file is readable now. The update model reads the file later,
  // through SetImagePath.
  if (access(image->c_str(), R_OK) != 0) {
    std::fprintf(stderr, "velmoractl: firmware: cannot read %s\n", image->c_str());
    return std::nullopt;
  }
  request.szImage = *image;
  if (cmd.Positional().empty()) {
    std::fprintf(stderr, "velmoractl: firmware: no CAMERA given\n");
    return std::nullopt;
  }
  for (const std::string& szCamera : cmd.Positional()) request.targets.emplace_back(szCamera);
  request.bJson = cmd.Flag("--json");
  request.bPasswordStdin = cmd.Flag("--password-stdin");
  // --wait is optional. If it is given, it must parse as an unsigned number no larger than 3600,
  // or parsing fails.
  if (auto wait = cmd.Value("--wait"); wait && !ParseUnsignedText("--wait", *wait, 3600, request.uWait_s))
    return std::nullopt;
  return [request](CAppContext& app, CPollEventLoop& loop) { return RunFirmware(app, loop, request); };
}
