// velmoractl watch: receives the camera's own live media stream through the media engine, decodes
// its video, writes the video as received and the decoded sound, and prints the stream's health.
#include <unistd.h>

#include <cstdio>
#include <optional>

#include "audio/SoundDevices.h"
#include "audio/WavTeeDevices.h"
#include "cli/Commands.h"
#include "cli/DecodeHealth.h"
#include "cli/JsonWriter.h"
#include "cli/LiveSession.h"
#include "cli/StreamHealthPrinter.h"
#include "device/NotifyManager.h"
#include "media/ElementaryStreamWriter.h"
#include "media/EngMedia.h"
#include "media/VideoSession.h"
#include "protocol/EngCmd.h"

namespace {
// Parses the watch command and runs it. The camera's own stream is received for a number of
// seconds, 10 by default. Its video frames can be written as received, its decoded sound can be
// written to a WAV file, and its health is printed. RunWatch installs WAV tee devices when --audio
// is given and opens the video file before the session is prepared, so a bad path fails early. It
// then selects and starts the own stream, also setting that as the restart action. CDecodeHealth
// is refreshed on each tick and once more at the end, before the report is printed as text or
// JSON.
constexpr unsigned WATCH_SECONDS = 10;

struct WatchRequest {
  LiveCommandOptions live;
  unsigned uSeconds = WATCH_SECONDS;
  std::string szVideo;  // empty: not written
  std::string szAudio;  // empty: the sound is neither decoded nor written
};

// In JSON one object holds the camera, the seconds, the received-stream members and, with --audio,
// the sound length in whole milliseconds; 2.5 s gives 2500.
void PrintReport(const WatchRequest& request, uint32_t dwDVIPID, const std::optional<StreamHealth>& stream,
                 uint32_t dwPictures, const CElementaryStreamWriter& video, double dAudioSeconds) {
  if (request.live.bJson) {
    CJsonWriter json;
    json.BeginObject().Value("camera", CameraIdHex(dwDVIPID)).Value("seconds", int(request.uSeconds));
    WriteReceivedStream(json, stream, dwPictures, request.szVideo, video);
    if (!request.szAudio.empty())
      json.BeginObject("audio")
          .Value("file", request.szAudio)
          .Value("milliseconds", int64_t(dAudioSeconds * 1000))
          .EndObject();
    json.EndObject();
    std::printf("%s\n", json.Text().c_str());
    return;
  }
  PrintReceivedStream(stream, dwDVIPID, dwPictures, request.szVideo, video);
  if (!request.szAudio.empty())
    std::printf("wrote %s: %.2f s of sound\n", request.szAudio.c_str(), dAudioSeconds);
}

int RunWatch(CAppContext& app, CPollEventLoop& loop, const WatchRequest& request) {
  // pAudio stays null unless --audio was given. It then points at devices owned by the app
  // context, which are read again after the run.
  CWavTeeDevices* pAudio = nullptr;
  if (!request.szAudio.empty()) {
    // The file only: watching plays nothing.
    auto pDevices =
        std::make_unique<CWavTeeDevices>(std::make_unique<CSoundDevices>(loop), request.szAudio, nullptr);
    pAudio = pDevices.get();
    app.SetSoundDevices(std::move(pDevices));
  }
  CElementaryStreamWriter video;
  if (!request.szVideo.empty() && !video.Open(request.szVideo)) {
    std::fprintf(stderr, "velmoractl: watch: cannot write %s\n", request.szVideo.c_str());
    return EXIT_WRITE_FAILED;
  }

  CLiveSession live(app, loop, request.live, /*bLivePlayer=*/false);
  if (const int nCode = live.Prepare(); nCode != EXIT_OK) return nCode;
  if (const int nCode = live.SelectLive(LiveSource::OwnStream); nCode != EXIT_OK) return nCode;
  // Each video frame the container passes on is appended to the file as it arrives.
  if (!request.szVideo.empty())
    live.Container().SetVideoFrameObserver([&video](const MediaFrame& frame) { video.Write(frame); });
  // Listening is switched on only when the sound is to be written.
  if (pAudio != nullptr) {
    live.Device().bListenFromCam = 1;
    app.NotifyManager().Notify(DWORD_NOTIFYID_LISTEN_FROM_CAMERA, nullptr);
  }
  const auto startStream = [&] {
    if (pAudio != nullptr) app.EngCmd().Cmd_AudioChannelSwitch(live.CameraId(), true, true, false);
    live.StartOwnStream();
  };
  startStream();
  live.SetRestartAction(startStream);

  CDecodeHealth health(app.EngMedia(), live.Device().dwIP, StreamRole::Live);
  // Live lines go only to a terminal and never in JSON mode, so redirected or JSON output holds
  // just the final report.
  const bool bTerminal = !request.live.bJson && isatty(STDOUT_FILENO) == 1;
  // No stop condition is given, so the run lasts the full time. Each tick reads the session the
  // display holds at that moment.
  live.RunFor(request.uSeconds * 1000, {}, [&] {
    health.Update(live.Container().Display().Session());
    if (!bTerminal) return;
    if (const std::optional<StreamHealth> stream = health.Stream())
      std::printf("%s\n", StreamHealthLine(*stream).c_str());
    std::fflush(stdout);
  });
  // Up to 1000 is given to WaitIdle before the final health update.
  if (CVideoSession* pSession = live.Container().Display().Session()) pSession->WaitIdle(1000);
  health.Update(live.Container().Display().Session());
  const std::optional<StreamHealth> stream = health.Stream();
  const uint32_t dwPictures = live.Pictures().Pictures();
  live.EndSelection();

  bool bWritten = true;
  if (!request.szVideo.empty()) bWritten = video.Close();
  double dAudioSeconds = 0;
  // The length is data bytes divided by bytes per second, so 160000 bytes at 32000 B/s is 5 s. A
  // zero rate gives 0 instead of a division by zero.
  if (pAudio != nullptr && pAudio->Wav().IsOpen()) {
    const uint32_t ulRate = pAudio->Wav().Format().BytesPerSecond();
    dAudioSeconds = ulRate ? double(pAudio->Wav().DataBytes()) / ulRate : 0.0;
    // Finish is evaluated first, so it runs even when the video file failed. Either failure makes
    // the result false.
    bWritten = pAudio->Finish() && bWritten;
  }
  // The report is printed before a write failure is returned, so what was received is still shown.
  PrintReport(request, live.CameraId(), stream, dwPictures, video, dAudioSeconds);
  if (!bWritten) {
    std::fprintf(stderr, "velmoractl: watch: a file could not be written\n");
    return EXIT_WRITE_FAILED;
  }
  // No stream health means no media arrived, which counts as incomplete.
  return stream ? EXIT_OK : EXIT_INCOMPLETE;
}
}  // namespace

std::optional<CommandRun> ParseWatch(const std::vector<std::string>& args) {
  std::optional<LiveCommandOptions> live =
      ParseLiveCommand("watch", args, 0, {"--seconds", "--video", "--audio"});
  if (!live) return std::nullopt;
  // A bad --seconds stops the command here, before anything is started.
  std::optional<unsigned> seconds = SecondsOption(*live, "--seconds", WATCH_SECONDS);
  if (!seconds) return std::nullopt;
  WatchRequest request{*live, *seconds, "", ""};
  if (auto it = live->options.find("--video"); it != live->options.end()) request.szVideo = it->second;
  if (auto it = live->options.find("--audio"); it != live->options.end()) request.szAudio = it->second;
  return [request](CAppContext& app, CPollEventLoop& loop) { return RunWatch(app, loop, request); };
}
