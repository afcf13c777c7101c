// velmoractl download: copies the recordings of one or more cameras into AVI files in each
// camera's folder, fetching only what the folder does not hold yet; at most four cameras at a
// time, the others wait. On a terminal one progress line per camera.
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "cli/CliSession.h"
#include "cli/CommandArgs.h"
#include "cli/Commands.h"
#include "cli/DeviceInfoPrinter.h"
#include "cli/JsonWriter.h"
#include "cli/PasswordGate.h"
#include "lang/LanguageTable.h"
#include "lang/TextFormat.h"
#include "lang/TextIds.h"
#include "media/EngMedia.h"
#include "platform/TextConv.h"
#include "record/DownloadProgress.h"
#include "record/DownloadRecordManager.h"
#include "record/DownloadRequest.h"
#include "record/RecordTimeText.h"

namespace {

// The main loop handles events for this long between its passes over the jobs.
constexpr uint32_t TICK_MS = 250;
// The progress block is redrawn at most once per this period.
constexpr uint32_t PROGRESS_PERIOD_MS = 1000;

struct DownloadOptions {
  std::vector<CCameraTarget> targets;
  std::optional<uint32_t> from, to;  // record times; neither: the whole recording range
  std::optional<std::string> szDir;
  // The wait is handed to the session. The idle time is how long a running task may go without
  // progress before it is given up.
  unsigned uWait_s = 15;
  unsigned uIdle_s = 300;
  bool bJson = false;
  bool bPasswordStdin = false;
};

// Waiting and Running are the open states the main loop waits on; every other state is final.
enum class EState { Waiting, Running, Done, Present, Refused, Failed, Cancelled };

const char* StateText(EState enState) {
  switch (enState) {
    case EState::Waiting:
      return "waiting";
    case EState::Running:
      return "running";
    case EState::Done:
      return "done";
    case EState::Present:
      return "present";
    case EState::Refused:
      return "refused";
    case EState::Failed:
      return "failed";
    case EState::Cancelled:
      return "cancelled";
  }
  // Reached only for a value outside the enum.
  return "";
}

// A camera is kept by its id: the device manager may forget its record during any wait, so the
// record is looked up again whenever it is needed.
struct CameraJob {
  uint32_t dwDVIPID = 0;
  std::string szName;    // the camera's name as it was found
  std::string szFolder;  // its download folder
  // The record times of the download, taken from --from and --to or from the camera's range once
  // that is known.
  uint32_t dwStart = 0, dwEnd = 0;
  EState enState = EState::Waiting;
  // The text shown after the state for refused and failed jobs; empty otherwise.
  std::string szReason;
  CDownloadSpeed speed;
  DownloadProgress last;
  // When the progress last changed, in loop milliseconds; the idle timeout counts from here.
  uint64_t uLastMove_ms = 0;
};

// Set only by the signal handler and read by the main loop, hence volatile sig_atomic_t.
volatile std::sig_atomic_t g_bStop = 0;
void OnStopSignal(int) { g_bStop = 1; }

DeviceInfo* DeviceOf(IDeviceManager& devices, const CameraJob& job) {
  // Null once the device manager no longer holds the camera, which every caller checks.
  return devices.GetDevice(job.dwDVIPID, CAMERA_MASK_VIDEO);
}

// The camera's record is gone: its download ends with the program's text.
void EndForGoneCamera(CameraJob& job) {
  job.enState = EState::Failed;
  // The not-online text is formatted with the name captured at the start, since the record itself
  // is gone.
  std::string szText = Utf16ToUtf8(FormatText(IDS_MSG_CAMERANOTONLINE, Utf8ToUtf16(job.szName)));
  // Line breaks in the formatted text become spaces, so the reason stays on one report line.
  for (char& c : szText)
    if (c == '\r' || c == '\n') c = ' ';
  job.szReason = szText;
}

// A negative count shows "--:--". Otherwise hours are not wrapped: 3725 gives "1:02:05" and 90000
// gives "25:00:00".
std::string Duration(int nSeconds) {
  if (nSeconds < 0) return "--:--";
  char text[32];
  std::snprintf(text, sizeof text, "%d:%02d:%02d", nSeconds / 3600, nSeconds / 60 % 60, nSeconds % 60);
  return text;
}

// Rewrites the block of progress lines in place.
class CProgressLines {
 public:
  void Print(const std::vector<CameraJob>& jobs) {
    // Moves the cursor up over the lines printed last time, and each line is cleared as it is
    // rewritten; the first call moves nothing. This works because every call prints one line per
    // job and the job list keeps its size after the start.
    if (m_nLines > 0) std::printf("\033[%dA", m_nLines);
    m_nLines = 0;
    for (const CameraJob& job : jobs) {
      if (job.enState == EState::Running) {
        // A running job shows its percent, speed, time left and the record time reached so far, or
        // "--" before any time has been received.
        std::printf("\033[K%s  %3u%%  %8.1f kB/s  %s left  at %s\n", TerminalText(job.szName).c_str(),
                    job.last.Percent(), job.speed.KBPerSecond(), Duration(job.speed.SecondsLeft()).c_str(),
                    job.last.dwReceiveTime != 0 ? RecordTimeText(job.last.dwReceiveTime).c_str() : "--");
      } else {
        // Any other state shows only the state's name.
        std::printf("\033[K%s  %s\n", TerminalText(job.szName).c_str(), StateText(job.enState));
      }
      ++m_nLines;
    }
    std::fflush(stdout);
  }

 private:
  int m_nLines = 0;
};

// Starts waiting cameras while a task slot is free.
void StartWaiting(IDeviceManager& devices, CDownloadRecordManager& manager, std::vector<CameraJob>& jobs,
                  uint64_t uNow_ms) {
  // Goes through the jobs in order and stops at the first TooManyTasks, so later waiting jobs keep
  // their turn until a task slot frees up.
  for (CameraJob& job : jobs) {
    if (job.enState != EState::Waiting) continue;
    DeviceInfo* pDevice = DeviceOf(devices, job);
    if (pDevice == nullptr) {
      EndForGoneCamera(job);
      continue;
    }
    // Each check uses the job's own range, which is filled in before the main loop starts.
    const EDownloadRefusal enRefusal = CheckDownloadRequest(manager, pDevice, job.dwStart, job.dwEnd);
    if (enRefusal == EDownloadRefusal::TooManyTasks) return;
    // The folder already holds this range, so nothing is fetched and the job ends as present.
    if (enRefusal == EDownloadRefusal::AlreadyDownloaded) {
      job.enState = EState::Present;
      continue;
    }
    if (enRefusal != EDownloadRefusal::None) {
      job.enState = EState::Refused;
      // Any other refusal ends the job with the program's text for that refusal.
      job.szReason = Utf16ToUtf8(GetText(DownloadRefusalTextId(enRefusal)));
      continue;
    }
    // The range is stored on the device record before Download is asked to start the task.
    pDevice->stDownloadRecord.SetDownloadTime(job.dwStart, job.dwEnd);
    // A start that returns false is counted as present, like a range already held. Either way the
    // idle clock starts now.
    job.enState = manager.Download(job.dwDVIPID) ? EState::Running : EState::Present;
    job.uLastMove_ms = uNow_ms;
  }
}

// A running task has finished, or has not moved for the idle time and is given up.
void FollowRunning(CDownloadRecordManager& manager, std::vector<CameraJob>& jobs, uint64_t uNow_ms,
                   unsigned uIdle_s) {
  for (CameraJob& job : jobs) {
    if (job.enState != EState::Running) continue;
    const uint32_t dwId = job.dwDVIPID;
    std::optional<DownloadProgress> progress = manager.GetProgress(dwId);
    // An absent progress means the manager no longer runs the task.
    if (!progress) {
      // The end progress, when kept, replaces the last sample, so the report shows the final kB.
      if (const std::optional<DownloadProgress> end = manager.GetEndProgress(dwId)) job.last = *end;
      // A write failure turns the end into Failed, with the error text for the stored errno value.
      if (const std::optional<int> nError = manager.GetWriteFailure(dwId)) {
        job.enState = EState::Failed;
        job.szReason = "the recording cannot be written: " + std::string(std::strerror(*nError));
        continue;
      }
      job.enState = EState::Done;
      // A finished task counts as fully done, so its done seconds are set to the total.
      job.last.dwDoneSeconds = job.last.dwTotalSeconds;
      continue;
    }
    // Only a change in the received kB or in the record time reached counts as movement and resets
    // the idle clock.
    if (progress->uReceiveKB != job.last.uReceiveKB || progress->dwReceiveTime != job.last.dwReceiveTime)
      job.uLastMove_ms = uNow_ms;
    job.last = *progress;
    job.speed.Sample(static_cast<uint32_t>(uNow_ms), *progress);
    // The seconds are widened before being turned into milliseconds. With the default 300 s, the
    // task is cancelled once more than 300000 ms pass without movement.
    if (uNow_ms - job.uLastMove_ms > uint64_t{uIdle_s} * 1000) {
      manager.CancelDownload(dwId);
      job.enState = EState::Failed;
      job.szReason = "no data for " + std::to_string(uIdle_s) + " s";
    }
  }
}

bool IsOpen(const CameraJob& job) { return job.enState == EState::Waiting || job.enState == EState::Running; }

void Report(const std::vector<CameraJob>& jobs, bool bJson) {
  if (bJson) {
    CJsonWriter json;
    json.BeginObject().BeginArray("downloads");
    for (const CameraJob& job : jobs) {
      json.BeginObject()
          .Value("camera", CameraIdHex(job.dwDVIPID))
          .Value("name", job.szName)
          .Value("folder", job.szFolder)
          .Value("from", job.dwStart)
          .Value("to", job.dwEnd)
          .Value("status", StateText(job.enState))
          .Value("kB", static_cast<int64_t>(job.last.uReceiveKB));
      // reason is written only when it is set.
      if (!job.szReason.empty()) json.Value("reason", job.szReason);
      json.EndObject();
    }
    json.EndArray().EndObject();
    std::printf("%s\n", json.Text().c_str());
    return;
  }
  for (const CameraJob& job : jobs) {
    // Prints one line per job: its state, range, folder and received kB, followed by ": " and the
    // reason when there is one.
    std::printf("%s: %s %s .. %s in %s (%llu kB)%s%s\n", TerminalText(job.szName).c_str(),
                StateText(job.enState), RecordTimeText(job.dwStart).c_str(),
                RecordTimeText(job.dwEnd).c_str(), job.szFolder.c_str(),
                static_cast<unsigned long long>(job.last.uReceiveKB), job.szReason.empty() ? "" : ": ",
                job.szReason.c_str());
  }
}

int RunDownload(CAppContext& app, CPollEventLoop& loop, const DownloadOptions& options) {
  // The session is given the --wait time.
  CCliSession session(app, loop, options.uWait_s);
  std::vector<CameraJob> jobs;
  CDownloadRecordManager& manager = app.DownloadRecordManager();
  // --dir changes the record folder before any job's folder is computed.
  if (options.szDir) manager.SetRecordFolder(*options.szDir);
  IDeviceManager& devices = session.Devices();
  for (const CCameraTarget& target : options.targets) {
    DeviceInfo* pDevice = session.FindCamera(target);
    // A single unknown camera ends the whole run before any job starts.
    if (pDevice == nullptr) return EXIT_NOT_FOUND;
    CameraJob& job = jobs.emplace_back();
    job.dwDVIPID = pDevice->dwDVIPID;
    job.szName = Utf16ToUtf8(pDevice->szName);
    job.szFolder = manager.DownloadFolder(*pDevice);
    // A recorder refusal marks the job at once; every later step that only treats waiting jobs
    // then skips it.
    if (auto szRefusal = CCliSession::RecorderRefusal(*pDevice, target.Text())) {
      job.enState = EState::Refused;
      job.szReason = std::move(*szRefusal);
    }
  }
  // Every password is tested before anything is asked of any camera; a prompt waits for the user.
  for (CameraJob& job : jobs) {
    if (job.enState != EState::Waiting) continue;
    DeviceInfo* pDevice = DeviceOf(devices, job);
    // A camera gone since it was found counts as not found. The first gate that does not pass ends
    // the run with its code.
    const int nGate = pDevice ? PasswordGate(devices, *pDevice, options.bPasswordStdin) : EXIT_NOT_FOUND;
    if (nGate != EXIT_OK) return nGate;
  }

  // The media engine is started with no window and a frame callback that does nothing.
  app.EngMedia().Init(NULL_HWND, [](MediaFrame*) {});
  // Record information is requested only for waiting jobs whose camera is still known.
  for (CameraJob& job : jobs)
    if (DeviceInfo* pDevice = DeviceOf(devices, job); pDevice != nullptr && job.enState == EState::Waiting)
      devices.GetRecordInfo(pDevice);
  // Waits until every camera still known has its record time; a camera that is gone no longer
  // holds up the wait.
  session.WaitUntil([&] {
    for (const CameraJob& job : jobs) {
      const DeviceInfo* pDevice = DeviceOf(devices, job);
      if (pDevice != nullptr && !pDevice->stDownloadRecord.IsGetRecordTime()) return false;
    }
    return true;
  });
  // Fills in each waiting job's range: --from and --to when given, otherwise the camera's
  // recording range. A camera gone in the meantime ends its job.
  for (CameraJob& job : jobs) {
    if (job.enState != EState::Waiting) continue;
    const DeviceInfo* pDevice = DeviceOf(devices, job);
    if (pDevice == nullptr) {
      EndForGoneCamera(job);
      continue;
    }
    const DownloadRecord& record = pDevice->stDownloadRecord;
    job.dwStart = options.from.value_or(record.GetRecordStartTime());
    job.dwEnd = options.to.value_or(record.GetRecordEndTime());
  }

  // The stop flag is cleared, and SIGINT and SIGTERM go to the handler only while the loop runs.
  // Both are reset to default afterwards, so a later signal ends the program as usual.
  g_bStop = 0;
  std::signal(SIGINT, OnStopSignal);
  std::signal(SIGTERM, OnStopSignal);
  // Progress lines rely on cursor movement, so they are drawn only on a terminal and never with
  // --json.
  const bool bProgress = !options.bJson && isatty(STDOUT_FILENO) != 0;
  CProgressLines lines;
  uint64_t uNextProgress_ms = 0;
  for (;;) {
    const uint64_t uNow_ms = loop.NowMs();
    // On a stop signal every download is cancelled and open jobs become Cancelled, taking their
    // end progress when it is kept; then the loop ends.
    if (g_bStop) {
      manager.CancelAllDownload();
      for (CameraJob& job : jobs) {
        if (!IsOpen(job)) continue;
        job.enState = EState::Cancelled;
        if (const std::optional<DownloadProgress> end = manager.GetEndProgress(job.dwDVIPID)) job.last = *end;
      }
      break;
    }
    // Running jobs are followed before waiting ones start, so a slot freed in this pass is reused
    // in the same pass.
    FollowRunning(manager, jobs, uNow_ms, options.uIdle_s);
    StartWaiting(devices, manager, jobs, uNow_ms);
    if (bProgress && uNow_ms >= uNextProgress_ms) {
      lines.Print(jobs);
      uNextProgress_ms = uNow_ms + PROGRESS_PERIOD_MS;
    }
    bool bOpen = false;
    // The loop ends once no job is waiting or running.
    for (const CameraJob& job : jobs) bOpen = bOpen || IsOpen(job);
    if (!bOpen) break;
    loop.RunFor(TICK_MS);
  }
  std::signal(SIGINT, SIG_DFL);
  std::signal(SIGTERM, SIG_DFL);
  // One more redraw, so the block shows the final states before the report.
  if (bProgress) lines.Print(jobs);
  Report(jobs, options.bJson);

  // Any job that ended as neither done, present nor refused, such as a failed or cancelled one,
  // gives EXIT_INCOMPLETE. Otherwise any refusal gives EXIT_REFUSED. For example, one done job and
  // one refused job give EXIT_REFUSED.
  bool bRefused = false, bFailed = false;
  for (const CameraJob& job : jobs) {
    bRefused = bRefused || job.enState == EState::Refused;
    bFailed = bFailed || (job.enState != EState::Done && job.enState != EState::Present &&
                          job.enState != EState::Refused);
  }
  if (bFailed) return EXIT_INCOMPLETE;
  return bRefused ? EXIT_REFUSED : EXIT_OK;
}

// Empty when the option is absent; otherwise the result of ParseRecordTimeText, which
// ParseDownload checks for a value.
std::optional<uint32_t> TimeOption(const CCommandArgs& cmd, const char* szName) {
  std::optional<std::string> text = cmd.Value(szName);
  if (!text) return std::nullopt;
  return ParseRecordTimeText(*text);
}

}  // namespace

std::optional<CommandRun> ParseDownload(const std::vector<std::string>& args) {
  CCommandArgs cmd(args, {"--from", "--to", "--dir", "--wait", "--idle"},
                   {"--all", "--json", "--password-stdin"});
  if (!cmd.Ok()) {
    std::fprintf(stderr, "velmoractl: download: %s\n", cmd.Error().c_str());
    return std::nullopt;
  }
  DownloadOptions options;
  // Every positional argument is a camera target, and at least one is required.
  for (const std::string& szTarget : cmd.Positional()) options.targets.emplace_back(szTarget);
  if (options.targets.empty()) {
    std::fprintf(stderr, "velmoractl: download: no CAMERA given\n");
    return std::nullopt;
  }
  const bool bAll = cmd.Flag("--all");
  const bool bRange = cmd.Value("--from").has_value() || cmd.Value("--to").has_value();
  // Exactly one of --all and a range must be given: both, or neither, is rejected.
  if (bAll == bRange) {
    std::fprintf(stderr, "velmoractl: download: give either --from and --to or --all\n");
    return std::nullopt;
  }
  if (bRange) {
    options.from = TimeOption(cmd, "--from");
    options.to = TimeOption(cmd, "--to");
    // A range needs both times to parse, so --from alone is rejected.
    if (!options.from || !options.to) {
      std::fprintf(stderr, "velmoractl: download: --from and --to take \"YYYY-MM-DD HH:MM:SS\"\n");
      return std::nullopt;
    }
  }
  options.szDir = cmd.Value("--dir");
  options.bJson = cmd.Flag("--json");
  options.bPasswordStdin = cmd.Flag("--password-stdin");
  // --wait allows at most 3600 s and --idle at most 86400 s; they default to 15 and 300.
  if (auto wait = cmd.Value("--wait"); wait && !ParseUnsignedText("--wait", *wait, 3600, options.uWait_s))
    return std::nullopt;
  if (auto idle = cmd.Value("--idle"); idle && !ParseUnsignedText("--idle", *idle, 86400, options.uIdle_s))
    return std::nullopt;
  // The options are captured by copy into the run.
  return [options](CAppContext& app, CPollEventLoop& loop) { return RunDownload(app, loop, options); };
}
