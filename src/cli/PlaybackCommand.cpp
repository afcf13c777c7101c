// velmoractl playback: plays a camera's recordings from a time through the playback model, as the
// playback pane does, writes the video as received, and prints the stream's health and the
// positions the camera reports.
#include <unistd.h>

#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cli/CommandArgs.h"
#include "cli/Commands.h"
#include "cli/DecodeHealth.h"
#include "cli/JsonWriter.h"
#include "cli/LiveSession.h"
#include "cli/StreamHealthPrinter.h"
#include "device/DeviceManager.h"
#include "device/NotifyManager.h"
#include "lang/LanguageTable.h"
#include "lang/TextIds.h"
#include "media/ElementaryStreamWriter.h"
#include "platform/TextConv.h"
#include "protocol/MSCmd.h"
#include "record/PlaybackModel.h"
#include "record/RecordTimeText.h"

namespace {
// Default run length in seconds when --seconds is absent; it is also the fallback given to
// SecondsOption.
constexpr unsigned PLAYBACK_SECONDS = 10;

// ParsePlayback builds this and the run closure keeps it by value; live must outlive the
// CLiveSession made from it, which holds a reference to it.
struct PlaybackRequest {
  LiveCommandOptions live;
  uint32_t dwFrom = 0;  // record time
  int nSpeedIndex = 0;  // in the speed list
  unsigned uSeconds = PLAYBACK_SECONDS;
  std::string szVideo;                // empty: not written
  std::optional<unsigned> pauseAt_s;  // seconds into the run
  std::optional<unsigned> resumeAt_s;
};

// The position of the latest played frame, sampled once a second.
struct PositionSample {
  uint64_t ulAt_ms;  // since playing from the time began
  uint32_t dwTime;   // record time
};

// Records each playback position the notify manager reports while this object exists: the
// constructor registers it and the destructor removes it, so copying is forbidden to keep one
// registration per object.
class CPositionLog final : private INotifySink {
 public:
  explicit CPositionLog(CNotifyManager& notify) : m_notify(notify) {
    m_notify.RegisterNotify(DWORD_NOTIFYID_PLAYBACK_POSITION, this);
  }
  ~CPositionLog() { m_notify.RemoveNotify(DWORD_NOTIFYID_PLAYBACK_POSITION, this); }
  CPositionLog(const CPositionLog&) = delete;
  CPositionLog& operator=(const CPositionLog&) = delete;

  // Adds the latest reported position with its time, only once something has been reported and
  // never twice for the same millisecond, so the closing sample after the loop does not repeat the
  // last tick.
  void Sample(uint64_t ulAt_ms) {
    if (m_latest && (samples.empty() || samples.back().ulAt_ms != ulAt_ms))
      samples.push_back({ulAt_ms, *m_latest});
  }
  std::optional<uint32_t> Latest() const { return m_latest; }
  uint64_t Count() const { return m_ulCount; }
  std::vector<PositionSample> samples;

 private:
  // pData is read as the record time of the played frame; every report is counted, so Count can
  // exceed the number of samples.
  void NotifySink(uint32_t, void* pData) override {
    m_latest = *static_cast<const uint32_t*>(pData);
    ++m_ulCount;
  }
  CNotifyManager& m_notify;
  std::optional<uint32_t> m_latest;
  uint64_t m_ulCount = 0;
};

// Prints the run as one JSON object or as text lines; the speed shown is the list entry at the
// request's index, which parsing only sets from a matching entry.
void PrintReport(const PlaybackRequest& request, uint32_t dwDVIPID, const std::optional<StreamHealth>& stream,
                 uint32_t dwPictures, const CElementaryStreamWriter& video, const CPositionLog& positions,
                 bool bCompleted) {
  if (request.live.bJson) {
    CJsonWriter json;
    json.BeginObject().Value("camera", CameraIdHex(dwDVIPID)).Value("from", RecordTimeText(request.dwFrom));
    json.Value("speed", int(PLAYBACK_SPEEDS[size_t(request.nSpeedIndex)].byValue))
        .Value("seconds", int(request.uSeconds));
    WriteReceivedStream(json, stream, dwPictures, request.szVideo, video);
    json.Value("positionCount", int64_t(positions.Count())).BeginArray("positions");
    for (const PositionSample& sample : positions.samples)
      json.BeginObject()
          .Value("at", int64_t(sample.ulAt_ms))
          .Value("time", sample.dwTime)
          .Value("text", RecordTimeText(sample.dwTime))
          .EndObject();
    json.EndArray().Value("completed", bCompleted).EndObject();
    std::printf("%s\n", json.Text().c_str());
    return;
  }
  PrintReceivedStream(stream, dwDVIPID, dwPictures, request.szVideo, video);
  if (!positions.samples.empty())
    std::printf("positions: %s .. %s (%llu reported)\n",
                RecordTimeText(positions.samples.front().dwTime).c_str(),
                RecordTimeText(positions.samples.back().dwTime).c_str(),
                static_cast<unsigned long long>(positions.Count()));
  else
    std::printf("positions: none reported\n");
  if (bCompleted) std::printf("%s\n", Utf16ToUtf8(GetText(IDS_PLAYBACK_COMPLETE)).c_str());
}

// A start on a day the camera has no recordings of would play from the card's start: refused,
// naming the days it has.
std::optional<std::string> DateRefusal(const std::vector<uint32_t>& dates, uint32_t dwFrom) {
  const std::string szFrom = RecordTimeText(dwFrom);
  // Takes the year, month and day digits of the start text (characters 0-3, 5-6 and 8-9) and
  // compares them with each date's decimal text; the first match allows the start, otherwise every
  // date is listed in the refusal.
  const std::string szDay = szFrom.substr(0, 4) + szFrom.substr(5, 2) + szFrom.substr(8, 2);
  std::string szDates;
  for (uint32_t dwDate : dates) {
    if (std::to_string(dwDate) == szDay) return std::nullopt;
    szDates += (szDates.empty() ? "" : " ") + std::to_string(dwDate);
  }
  return "no recordings on " + szFrom.substr(0, 10) + "; the camera has recordings on " + szDates;
}

// The order matters: the output file opens first so a bad path fails before any camera work, the
// model and position log exist before the selection, and dates are awaited before the start is
// checked.
int RunPlayback(CAppContext& app, CPollEventLoop& loop, const PlaybackRequest& request) {
  CElementaryStreamWriter video;
  if (!request.szVideo.empty() && !video.Open(request.szVideo)) {
    std::fprintf(stderr, "velmoractl: playback: cannot write %s\n", request.szVideo.c_str());
    return EXIT_WRITE_FAILED;
  }
  CLiveSession live(app, loop, request.live, /*bLivePlayer=*/false);
  if (const int nCode = live.Prepare(); nCode != EXIT_OK) return nCode;

  // Made before the selection: selecting plays the card from its start and asks for the dates.
  CPlaybackModel model(loop, app.DeviceManager(), app.MSCmd(), app.NotifyManager());
  // Stays true once any Completed change arrives, and it also ends the timed run early.
  bool bCompleted = false;
  model.SetObserver(
      [&bCompleted](PlaybackChange enChange) { bCompleted |= enChange == PlaybackChange::Completed; });
  // Registered here, so positions reported from now on are counted, including any that arrive
  // during the date wait.
  CPositionLog positions(app.NotifyManager());
  if (const int nCode = live.SelectPlayback(); nCode != EXIT_OK) return nCode;
  if (!request.szVideo.empty())
    live.Container().SetVideoFrameObserver([&video](const MediaFrame& frame) { video.Write(frame); });
  // Waits up to the --wait seconds for the record dates and ends as soon as any arrive.
  live.RunFor(request.live.uWait_s * 1000, [&] { return !model.Dates().empty(); });
  if (model.Dates().empty()) {
    std::fprintf(stderr, "velmoractl: playback: the camera listed no record dates\n");
    return EXIT_INCOMPLETE;
  }
  if (const std::optional<std::string> szRefusal = DateRefusal(model.Dates(), request.dwFrom)) {
    std::fprintf(stderr, "velmoractl: playback: %s\n", szRefusal->c_str());
    return EXIT_REFUSED;
  }

  // ChooseSpeed runs only when the requested index differs from the model's current one.
  if (request.nSpeedIndex != model.SpeedIndex()) model.ChooseSpeed(request.nSpeedIndex);
  model.PlayFrom(request.dwFrom);
  const uint64_t ulStart_ms = loop.NowMs();
  // Made after PlayFrom, from the IP of the device record, which stays valid while the camera is
  // selected.
  CDecodeHealth health(app.EngMedia(), live.Device().dwIP, StreamRole::Playback);
  // Running lines are printed only to a terminal in text mode, so piped or JSON output holds just
  // the final report.
  const bool bTerminal = !request.live.bJson && isatty(STDOUT_FILENO) == 1;
  live.RunFor(
      request.uSeconds * 1000, [&] { return bCompleted; },
      [&] {
        const uint64_t ulAt_ms = loop.NowMs() - ulStart_ms;
        health.Update(live.Container().Display().Session());
        positions.Sample(ulAt_ms);
        // Rounds to the nearest second: 2499 ms gives 2 and 2500 ms gives 3, and that rounded
        // second is what --pause-at and --resume-at are matched against.
        const unsigned uAt_s = static_cast<unsigned>((ulAt_ms + 500) / 1000);
        if (request.pauseAt_s && uAt_s == *request.pauseAt_s) model.Pause();
        if (request.resumeAt_s && uAt_s == *request.resumeAt_s) model.Resume();
        if (!bTerminal) return;
        if (const std::optional<uint32_t> latest = positions.Latest())
          std::printf("position %s\n", RecordTimeText(*latest).c_str());
        if (const std::optional<StreamHealth> stream = health.Stream())
          std::printf("%s\n", StreamHealthLine(*stream).c_str());
        std::fflush(stdout);
      });
  // Waits on the session, bounded by 1000, before the last health reading and position sample.
  if (CVideoSession* pSession = live.Container().Display().Session()) pSession->WaitIdle(1000);
  health.Update(live.Container().Display().Session());
  positions.Sample(loop.NowMs() - ulStart_ms);
  const std::optional<StreamHealth> stream = health.Stream();
  const uint32_t dwPictures = live.Pictures().Pictures();
  // Counts and health are taken first, because after EndSelection only CameraId of the live
  // session holds.
  live.EndSelection();

  // True without --video, otherwise the result of closing the file; the report is still printed
  // when this fails.
  const bool bWritten = request.szVideo.empty() || video.Close();
  PrintReport(request, live.CameraId(), stream, dwPictures, video, positions, bCompleted);
  if (!bWritten) {
    std::fprintf(stderr, "velmoractl: playback: %s could not be written\n", request.szVideo.c_str());
    return EXIT_WRITE_FAILED;
  }
  // Success needs a health reading and at least one reported position; completion of the recording
  // is not required.
  return stream && positions.Count() > 0 ? EXIT_OK : EXIT_INCOMPLETE;
}

// Maps a --speed value (0..255) to its index in PLAYBACK_SPEEDS by matching byValue; no match
// prints the choices and gives nothing.
std::optional<int> SpeedIndexOf(const std::string& szValue) {
  unsigned uValue = 0;
  if (!ParseUnsignedText("--speed", szValue, 255, uValue)) return std::nullopt;
  for (size_t i = 0; i < PLAYBACK_SPEEDS.size(); ++i)
    if (PLAYBACK_SPEEDS[i].byValue == uValue) return static_cast<int>(i);
  std::fprintf(stderr, "velmoractl: --speed: one of 1, 2, 4, 8, 16, 34, 36, 40 or 0 (frame by frame)\n");
  return std::nullopt;
}
}  // namespace

// Takes no positional values; --from is required, and the other options fall back to the request's
// defaults.
std::optional<CommandRun> ParsePlayback(const std::vector<std::string>& args) {
  std::optional<LiveCommandOptions> live = ParseLiveCommand(
      "playback", args, 0, {"--from", "--speed", "--seconds", "--video", "--pause-at", "--resume-at"});
  if (!live) return std::nullopt;
  PlaybackRequest request;
  request.live = *live;
  const auto option = [&](const char* szName) -> const std::string* {
    auto it = live->options.find(szName);
    return it == live->options.end() ? nullptr : &it->second;
  };
  const std::string* pFrom = option("--from");
  const std::optional<uint32_t> from = pFrom ? ParseRecordTimeText(*pFrom) : std::nullopt;
  if (!from) {
    std::fprintf(stderr, "velmoractl: playback: --from \"YYYY-MM-DD HH:MM:SS\" is needed\n");
    return std::nullopt;
  }
  request.dwFrom = *from;
  if (const std::string* pSpeed = option("--speed")) {
    const std::optional<int> index = SpeedIndexOf(*pSpeed);
    if (!index) return std::nullopt;
    request.nSpeedIndex = *index;
  }
  std::optional<unsigned> seconds = SecondsOption(*live, "--seconds", PLAYBACK_SECONDS);
  if (!seconds) return std::nullopt;
  request.uSeconds = *seconds;
  if (const std::string* pVideo = option("--video")) request.szVideo = *pVideo;
  // Each option is read only when present, so its SecondsOption fallback of 1 is never used; a
  // value outside 1..3600 fails the parse.
  for (auto [szName, pAt] :
       {std::pair{"--pause-at", &request.pauseAt_s}, std::pair{"--resume-at", &request.resumeAt_s}}) {
    if (option(szName) == nullptr) continue;
    const std::optional<unsigned> at = SecondsOption(*live, szName, 1);
    if (!at) return std::nullopt;
    *pAt = *at;
  }
  // The request is copied into the closure, so its LiveCommandOptions outlive the session that
  // references them during the run.
  return [request](CAppContext& app, CPollEventLoop& loop) { return RunPlayback(app, loop, request); };
}
