// velmoractl snapshot: plays the camera's live RTSP stream with the live player and saves its
// first decoded picture as a PNG file.
#include <algorithm>
#include <cstdio>

#include "cli/Commands.h"
#include "cli/LiveSession.h"
#include "media/RtspUrl.h"

namespace {
// Builds a snapshot request from the shared live options and the --stream choice, then runs it.
// The first positional value of the live options is the output path. The run prepares a live
// session with the player and selects the RTSP source. It then waits in two phases that share one
// deadline of uWait_s seconds: first until the container knows its RTSP URL, then until a picture
// has been decoded. That picture is saved through the container, the selection is ended, and the
// exit code tells which step fell short.
struct SnapshotRequest {
  LiveCommandOptions live;
  std::string szStream = RTSP_MAIN_STREAM;
};

int RunSnapshot(CAppContext& app, CPollEventLoop& loop, const SnapshotRequest& request) {
  const std::string& szPath = request.live.values.front();
  CLiveSession live(app, loop, request.live, /*bLivePlayer=*/true);
  if (const int nCode = live.Prepare(); nCode != EXIT_OK) return nCode;
  if (const int nCode = live.SelectLive(LiveSource::Rtsp, request.szStream); nCode != EXIT_OK) return nCode;
  CVideoContainer& container = live.Container();
  // The live view plays once the camera's stream port is known; its port answer may still be due.
  const uint64_t deadlineMs = loop.NowMs() + request.live.uWait_s * 1000ULL;
  live.RunFor(request.live.uWait_s * 1000, [&] { return !container.RtspUrl().empty(); });
  if (container.RtspUrl().empty()) {
    std::fprintf(stderr, "velmoractl: snapshot: the camera's stream port is not known after %u s\n",
                 request.live.uWait_s);
    return EXIT_INCOMPLETE;
  }
  // A known URL is not enough: the player must exist and be playing before a picture can arrive.
  if (container.Player() == nullptr || !container.Player()->IsPlaying()) {
    std::fprintf(stderr, "velmoractl: snapshot: cannot play %s\n", container.RtspUrl().c_str());
    return EXIT_INCOMPLETE;
  }
  std::fprintf(stderr, "velmoractl: playing %s with %s\n", container.RtspUrl().c_str(),
               container.Player()->BackendName());
  // The sub stream was asked for, but the URL being played contains "/" followed by the main
  // stream name, so the user is told which stream the picture comes from.
  if (request.szStream != RTSP_MAIN_STREAM &&
      container.RtspUrl().find(std::string("/") + RTSP_MAIN_STREAM) != std::string::npos)
    std::fprintf(stderr,
                 "velmoractl: snapshot: the camera's video report names its main channel: the main "
                 "stream is played instead of the sub stream\n");
  // The remaining time is deadline minus now, with std::min holding it at zero. An expired
  // deadline therefore gives a wait of 0 instead of a wrapped unsigned value.
  live.RunFor(static_cast<uint32_t>(deadlineMs - std::min(deadlineMs, loop.NowMs())),
              [&] { return live.Pictures().Pictures() > 0; });
  const bool bPicture = live.Pictures().Pictures() > 0;
  // Snapshot is tried only when a picture arrived, and before EndSelection ends the live
  // selection.
  const bool bSaved = bPicture && container.Snapshot(szPath);
  live.EndSelection();
  // The missing picture is reported before any write failure, because bSaved is also false when no
  // picture came.
  if (!bPicture) {
    std::fprintf(stderr, "velmoractl: snapshot: no picture within %u s from %s\n", request.live.uWait_s,
                 container.RtspUrl().c_str());
    return EXIT_INCOMPLETE;
  }
  if (!bSaved) {
    std::fprintf(stderr, "velmoractl: snapshot: cannot write %s\n", szPath.c_str());
    return EXIT_WRITE_FAILED;
  }
  std::printf("wrote %s: %ux%u from %s\n", szPath.c_str(), unsigned(live.Pictures().Width()),
              unsigned(live.Pictures().Height()), container.RtspUrl().c_str());
  return EXIT_OK;
}
}  // namespace

std::optional<CommandRun> ParseSnapshot(const std::vector<std::string>& args) {
  std::optional<LiveCommandOptions> live = ParseLiveCommand("snapshot", args, 1, {"--stream"});
  if (!live) return std::nullopt;
  SnapshotRequest request{*live};
  if (auto it = live->options.find("--stream"); it != live->options.end()) {
    if (it->second != "main" && it->second != "sub") {
      std::fprintf(stderr, "velmoractl: snapshot: --stream: main or sub\n");
      return std::nullopt;
    }
    request.szStream = it->second == "main" ? RTSP_MAIN_STREAM : RTSP_SUB_STREAM;
  }
  return [request](CAppContext& app, CPollEventLoop& loop) { return RunSnapshot(app, loop, request); };
}
