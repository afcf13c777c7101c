// velmoractl talk: sends a sound file or a tone to the camera's speaker, encoded in the camera's
// talk codec, as the talk switch of the live view sends the microphone.
#include <cstdio>

#include "audio/AudioEngine.h"
#include "audio/FileSoundSource.h"
#include "audio/SoundDevices.h"
#include "cli/CommandArgs.h"
#include "cli/Commands.h"
#include "cli/LiveSession.h"
#include "device/NotifyManager.h"
#include "protocol/EngCmd.h"

namespace {
// Parses the talk command, which takes exactly one of a WAV file or a tone frequency, and runs it.
// RunTalk installs file sound devices that feed the chosen source, then opens a live RTSP
// selection without the player. It marks the device as speaking and switches the camera's audio
// channel; the same start steps are also set as the session's restart action. A talk codec of none
// means talking did not start. Otherwise the loop runs until the source finishes or the limit
// passes: --seconds if given and nonzero, else 5 s for a tone or 3600 s for a file.
struct TalkRequest {
  LiveCommandOptions live;
  SoundSource source;
  unsigned uSeconds = 0;  // 0: a file to its end
};

// A tone given without --seconds plays for this long.
constexpr unsigned TONE_SECONDS = 5;
// The upper bound passed to ParseUnsignedText for --tone.
constexpr unsigned MAX_TONE_HZ = 20000;
// A file's talk ends at its end or after this long.
constexpr unsigned MAX_FILE_SECONDS = 3600;

// Any value not listed, including AUDIO_CODEC_NONE, prints as "none".
const char* CodecName(int nCodec) {
  switch (nCodec) {
    case AUDIO_CODEC_GSM:
      return "gsm";
    case AUDIO_CODEC_AAC:
      return "aac";
    case AUDIO_CODEC_ULAW:
      return "mulaw";
    default:
      return "none";
  }
}

int RunTalk(CAppContext& app, CPollEventLoop& loop, const TalkRequest& request) {
  auto pDevices =
      std::make_unique<CFileSoundDevices>(loop, request.source, std::make_unique<CSoundDevices>(loop));
  // A reference is kept before ownership moves to the app context, so the run can still read the
  // devices' state and error text.
  const CFileSoundDevices& devices = *pDevices;
  app.SetSoundDevices(std::move(pDevices));

  CLiveSession live(app, loop, request.live, /*bLivePlayer=*/false);
  if (const int nCode = live.Prepare(); nCode != EXIT_OK) return nCode;
  if (const int nCode = live.SelectLive(LiveSource::Rtsp); nCode != EXIT_OK) return nCode;
  live.Device().bSpeakToCam = 1;
  const auto startTalk = [&] {
    app.EngCmd().Cmd_AudioChannelSwitch(live.CameraId(), true, false, true);
    app.NotifyManager().Notify(DWORD_NOTIFYID_SPEAK_TO_CAMERA, nullptr);  // the talk switch
  };
  startTalk();
  live.SetRestartAction(startTalk);
  // AUDIO_CODEC_NONE after the switch means no talk started; the devices' error text is appended
  // when it is not empty.
  const int nCodec = app.AudioEngine().GetTalkCodec();
  if (nCodec == AUDIO_CODEC_NONE) {
    const std::string& szError = devices.State().szError;
    std::fprintf(stderr, "velmoractl: talk: cannot start talking%s%s\n", szError.empty() ? "" : ": ",
                 szError.c_str());
    return EXIT_REFUSED;
  }
  const unsigned uSeconds =
      request.uSeconds ? request.uSeconds : (request.source.szFile.empty() ? TONE_SECONDS : MAX_FILE_SECONDS);
  live.RunFor(uSeconds * 1000, [&] { return devices.State().bFinished; });

  // Clearing bSpeakToCam and sending the same notification again turns the talk switch off before
  // the selection ends.
  live.Device().bSpeakToCam = 0;
  app.NotifyManager().Notify(DWORD_NOTIFYID_SPEAK_TO_CAMERA, nullptr);
  live.EndSelection();
  std::printf("talked to %s in %s\n", CameraIdHex(live.CameraId()).c_str(), CodecName(nCodec));
  return EXIT_OK;
}
}  // namespace

std::optional<CommandRun> ParseTalk(const std::vector<std::string>& args) {
  std::optional<LiveCommandOptions> live =
      ParseLiveCommand("talk", args, 0, {"--wav", "--tone", "--seconds"});
  if (!live) return std::nullopt;
  TalkRequest request{*live, {}, 0};
  const auto wav = live->options.find("--wav");
  const auto tone = live->options.find("--tone");
  // Comparing the two absences requires exactly one of the options: both given or both missing is
  // an error.
  if ((wav == live->options.end()) == (tone == live->options.end())) {
    std::fprintf(stderr, "velmoractl: talk: give either --wav FILE or --tone HZ\n");
    return std::nullopt;
  }
  if (wav != live->options.end()) {
    request.source.szFile = wav->second;
  } else {
    unsigned uHz = 0;
    if (!ParseUnsignedText("--tone", tone->second, MAX_TONE_HZ, uHz)) return std::nullopt;
    // 0 passes the bound check but is no tone, so it is refused here.
    if (uHz == 0) {
      std::fprintf(stderr, "velmoractl: talk: --tone: at least 1 Hz\n");
      return std::nullopt;
    }
    request.source.dToneHz = uHz;
  }
  if (live->options.count("--seconds")) {
    std::optional<unsigned> seconds = SecondsOption(*live, "--seconds", 0);
    if (!seconds) return std::nullopt;
    request.uSeconds = *seconds;
  }
  return [request](CAppContext& app, CPollEventLoop& loop) { return RunTalk(app, loop, request); };
}
