// velmoractl listen: plays the camera's sound from its own live media stream on the default sound
// output, and with --wav also writes the decoded sound to a WAV file.
#include <cstdio>

#include "audio/AudioEngine.h"
#include "audio/SoundDevices.h"
#include "audio/WavTeeDevices.h"
#include "cli/Commands.h"
#include "cli/LiveSession.h"
#include "device/NotifyManager.h"
#include "protocol/EngCmd.h"

namespace {
// uSeconds stays 0 only in a default-constructed request, because ParseListen requires --seconds
// of at least 1.
struct ListenRequest {
  LiveCommandOptions live;
  unsigned uSeconds = 0;
  std::string szWav;  // empty: no file
};

int RunListen(CAppContext& app, CPollEventLoop& loop, const ListenRequest& request) {
  // The WAV tee wraps the sound output, and a reference is kept before the app takes ownership of
  // the pointer, so the file can be finished after playback.
  auto pDevices = std::make_unique<CWavTeeDevices>(
      std::make_unique<CSoundDevices>(loop), request.szWav,
      [](const std::string& szText) { std::fprintf(stderr, "velmoractl: listen: %s\n", szText.c_str()); });
  CWavTeeDevices& devices = *pDevices;
  app.SetSoundDevices(std::move(pDevices));

  CLiveSession live(app, loop, request.live, /*bLivePlayer=*/false);
  if (const int nCode = live.Prepare(); nCode != EXIT_OK) return nCode;
  if (const int nCode = live.SelectLive(LiveSource::Rtsp); nCode != EXIT_OK) return nCode;
  // The record is marked for listening and the speaker switch is notified before the sound stream
  // is requested.
  live.Device().bListenFromCam = 1;
  app.NotifyManager().Notify(DWORD_NOTIFYID_LISTEN_FROM_CAMERA, nullptr);  // the speaker switch
  // Starts the audio channel and the camera's own stream. The same action is replayed whenever the
  // video stream restarts.
  const auto startSound = [&] {
    app.EngCmd().Cmd_AudioChannelSwitch(live.CameraId(), true, true, false);
    live.StartOwnStream();
  };
  startSound();
  live.SetRestartAction(startSound);
  // The codec of the sound played; a restart of the video stops the player until the next frame.
  int nCodec = AUDIO_CODEC_NONE;
  // Keeps the last codec that was not NONE, so a player stopped by a restart does not erase the
  // proof that sound was played.
  const auto noteCodec = [&] {
    if (app.AudioEngine().GetListenCodec() != AUDIO_CODEC_NONE) nCodec = app.AudioEngine().GetListenCodec();
  };
  // noteCodec runs once per second during the run and once more after it, to catch the final
  // second.
  live.RunFor(request.uSeconds * 1000, {}, noteCodec);
  noteCodec();
  live.EndSelection();

  // The byte count and format are read before Finish(). Example: with BytesPerSecond() of 16000,
  // 80000 bytes print as 5.00 s.
  if (!request.szWav.empty() && devices.Wav().IsOpen()) {
    const uint64_t ullBytes = devices.Wav().DataBytes();
    const PcmFormat format = devices.Wav().Format();
    if (!devices.Finish()) {
      std::fprintf(stderr, "velmoractl: listen: cannot write %s\n", request.szWav.c_str());
      return EXIT_WRITE_FAILED;
    }
    std::printf("wrote %s: %.2f s of %u Hz sound\n", request.szWav.c_str(),
                double(ullBytes) / format.BytesPerSecond(), unsigned(format.ulSampleRate));
  } else if (!request.szWav.empty()) {
    std::fprintf(stderr, "velmoractl: listen: %s not written\n", request.szWav.c_str());
  }
  // No codec was seen at any check, so the command reports EXIT_INCOMPLETE even if a WAV file was
  // written.
  if (nCodec == AUDIO_CODEC_NONE) {
    std::fprintf(stderr, "velmoractl: listen: no sound was played\n");
    return EXIT_INCOMPLETE;
  }
  return EXIT_OK;
}
}  // namespace

std::optional<CommandRun> ParseListen(const std::vector<std::string>& args) {
  std::optional<LiveCommandOptions> live = ParseLiveCommand("listen", args, 0, {"--seconds", "--wav"});
  if (!live) return std::nullopt;
  if (!live->options.count("--seconds")) {
    std::fprintf(stderr, "velmoractl: listen: --seconds S is required\n");
    return std::nullopt;
  }
  std::optional<unsigned> seconds = SecondsOption(*live, "--seconds", 0);
  if (!seconds) return std::nullopt;
  // Without --wav, szWav is empty, and RunListen then writes no file.
  ListenRequest request{*live, *seconds, live->options.count("--wav") ? live->options.at("--wav") : ""};
  return [request](CAppContext& app, CPollEventLoop& loop) { return RunListen(app, loop, request); };
}
