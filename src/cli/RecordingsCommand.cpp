// velmoractl recordings: the recording time range of a camera's SD card, its record dates, and the
// hours of a date and minutes of an hour.
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <optional>

#include "cli/CliSession.h"
#include "cli/CommandArgs.h"
#include "cli/Commands.h"
#include "cli/JsonWriter.h"
#include "config/ConfigFileManager.h"
#include "platform/TextConv.h"
#include "protocol/MSCmd.h"
#include "protocol/MSCmdEvents.h"
#include "record/DownloadFolder.h"
#include "record/RecordTimeMap.h"
#include "record/RecordTimeText.h"

namespace {
// ParseRecordings builds this and the run closure copies it; hour is set only together with date.
struct RecordingsQuery {
  CameraCommandOptions camera;
  std::optional<uint32_t> date;  // yyyymmdd
  std::optional<uint32_t> hour;
  // An empty string means the configured record path, which is filled in when the command runs.
  std::optional<std::string> szLocalRoot;  // --local: the record folder to compare with
};

// What the camera's download folder holds of its recording range, and what is missing.
struct LocalCopy {
  std::string szFolder;
  TimeMap have;
  TimeMap missing;
};

// The download folder is derived from the root and the camera's name; what is missing is measured
// against the first range only, and with no ranges it stays empty.
LocalCopy CompareLocal(const std::string& szRoot, const DeviceInfo& device,
                       const std::vector<RecTimeRange>& ranges) {
  LocalCopy local;
  local.szFolder = DownloadFolderOf(szRoot, device.szName);
  local.have = CalcHaveTime(local.szFolder);
  if (!ranges.empty())
    local.missing = CalcNeedTime(local.have, ranges.front().dwStartTime, ranges.front().dwEndTime);
  return local;
}

// Each span becomes an object with the raw start and end times and their text forms.
void WriteSpans(CJsonWriter& json, const char* key, const TimeMap& spans) {
  json.BeginArray(key);
  for (const auto& [dwStart, dwEnd] : spans)
    json.BeginObject()
        .Value("start", dwStart)
        .Value("end", dwEnd)
        .Value("startText", RecordTimeText(dwStart))
        .Value("endText", RecordTimeText(dwEnd))
        .EndObject();
  json.EndArray();
}

void PrintSpans(const char* label, const TimeMap& spans) {
  for (const auto& [dwStart, dwEnd] : spans)
    std::printf("%s: %s .. %s\n", label, RecordTimeText(dwStart).c_str(), RecordTimeText(dwEnd).c_str());
}

// Collects the answers of the record engine for one camera.
class CRecordAnswers final : public IMessageTarget {
 public:
  // Keeps only answers for this camera id; RunRecordings reads the public fields once the wait
  // ends.
  explicit CRecordAnswers(uint32_t dwDVIPID) : m_dwDVIPID(dwDVIPID) {}
  LRESULT OnMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam) override {
    // Events are subscribed as WM_USER plus the event id, so subtracting WM_USER recovers the id;
    // other messages are ignored, and every message returns 0.
    switch (uMsg - WM_USER) {
      case MS_EVT_REC_TIME_RANGE: {
        const RecTimeRangeList& list = EventRecordOf<MS_EVT_REC_TIME_RANGE>(wParam, lParam);
        // A range list can hold several cameras; bRanges is set even when none matched, so a
        // camera without ranges still counts as answered.
        for (uint32_t i = 0; i < list.dwCount; ++i)
          if (list.pRanges[i].dwDVIPID == m_dwDVIPID) ranges.push_back(list.pRanges[i]);
        bRanges = true;
        break;
      }
      case MS_EVT_REC_DATE: {
        const RecDateList& list = EventRecordOf<MS_EVT_REC_DATE>(wParam, lParam);
        // Dates for another camera leave bDates unset, so the wait goes on.
        if (list.dwDVIPID != m_dwDVIPID) break;
        dates.assign(list.pDates, list.pDates + list.dwCount);
        bDates = true;
        break;
      }
      case MS_EVT_REC_HOUR: {
        const RecHourMap& map = EventRecordOf<MS_EVT_REC_HOUR>(wParam, lParam);
        // Hours and minutes have no separate flag: a matching answer fills the optional, and a
        // later one replaces it.
        if (map.dwDVIPID == m_dwDVIPID) hours = map;
        break;
      }
      case MS_EVT_REC_MINUTE: {
        const RecMinuteMap& map = EventRecordOf<MS_EVT_REC_MINUTE>(wParam, lParam);
        if (map.dwDVIPID == m_dwDVIPID) minutes = map;
        break;
      }
    }
    return 0;
  }
  std::vector<RecTimeRange> ranges;
  bool bRanges = false;
  std::vector<uint32_t> dates;
  bool bDates = false;
  std::optional<RecHourMap> hours;
  std::optional<RecMinuteMap> minutes;

 private:
  uint32_t m_dwDVIPID;
};

// Returns the indices of the marks that have the REC_MARK_PRESENT bit; marks of 0, present, 0,
// present give 1 and 3.
template <size_t N>
std::vector<int> Marked(const uint8_t (&marks)[N]) {
  std::vector<int> present;
  for (size_t i = 0; i < N; ++i)
    if (marks[i] & REC_MARK_PRESENT) present.push_back(static_cast<int>(i));
  return present;
}

void WriteNumbers(CJsonWriter& json, const char* key, const std::vector<int>& values) {
  json.BeginArray(key);
  for (int v : values) json.Value(nullptr, v);
  json.EndArray();
}

void PrintNumbers(const char* label, const std::vector<int>& values) {
  std::printf("%s:", label);
  for (int v : values) std::printf(" %d", v);
  std::printf("\n");
}

// Finds the camera, asks the record engine its questions, waits for the answers and prints them
// even when some are missing; only the exit code shows the difference.
int RunRecordings(CAppContext& app, CPollEventLoop& loop, const RecordingsQuery& query) {
  CCliSession session(app, loop, query.camera.uWait_s);
  const DeviceInfo* pFound = session.FindCamera(query.camera.target);
  if (pFound == nullptr) return EXIT_NOT_FOUND;
  const uint32_t dwId = pFound->dwDVIPID;

  CMSCmd& records = app.MSCmd();
  CRecordAnswers answers(dwId);
  // The window routes the record engine's answers to answers, which must outlive the subscriptions
  // removed below.
  const HWND hWnd = loop.CreateWindow(&answers);
  for (uint8_t byEvent : {MS_EVT_REC_TIME_RANGE, MS_EVT_REC_DATE, MS_EVT_REC_HOUR, MS_EVT_REC_MINUTE})
    records.Subscribe(byEvent, hWnd, WM_USER + byEvent, false);

  records.SendGetRecTime(dwId);
  records.SendGetRecDate(dwId);
  // Hours are asked for only with --date, and minutes only with both --date and --hour.
  if (query.date) records.SendGetRecHour(dwId, *query.date);
  if (query.date && query.hour) records.SendGetRecMinute(dwId, *query.date, *query.hour);
  // Done once the range and date answers have come, plus hours when a date was asked and minutes
  // when an hour was; a timeout leaves bComplete false.
  const bool bComplete = session.WaitUntil([&] {
    return answers.bRanges && answers.bDates && (!query.date || answers.hours) &&
           (!query.hour || answers.minutes);
  });
  // The subscriptions are removed and the window destroyed before answers is read, so no later
  // answer can change it.
  for (uint8_t byEvent : {MS_EVT_REC_TIME_RANGE, MS_EVT_REC_DATE, MS_EVT_REC_HOUR, MS_EVT_REC_MINUTE})
    records.Unsubscribe(byEvent, hWnd);
  loop.DestroyWindow(hWnd);

  // Copied to int because the number writers take int values.
  std::vector<int> dates(answers.dates.begin(), answers.dates.end());
  std::optional<LocalCopy> local;
  if (query.szLocalRoot) {
    // Looked up again because the record can be forgotten during the wait, so pFound is not
    // reused.
    const DeviceInfo* pDevice = session.Camera(dwId);
    if (pDevice == nullptr) {
      PrintCameraGone("recordings");
      return EXIT_NOT_FOUND;
    }
    local = CompareLocal(*query.szLocalRoot, *pDevice, answers.ranges);
  }
  if (query.camera.bJson) {
    CJsonWriter json;
    json.BeginObject().Value("camera", CameraIdHex(dwId)).BeginArray("ranges");
    for (const RecTimeRange& range : answers.ranges)
      json.BeginObject()
          .Value("start", range.dwStartTime)
          .Value("end", range.dwEndTime)
          .Value("startText", RecordTimeText(range.dwStartTime))
          .Value("endText", RecordTimeText(range.dwEndTime))
          .EndObject();
    json.EndArray();
    WriteNumbers(json, "dates", dates);
    // The date and hour written come from the camera's answer, not from the query.
    if (answers.hours)
      WriteNumbers(json.Value("date", answers.hours->dwDate), "hours", Marked(answers.hours->byHours));
    if (answers.minutes)
      WriteNumbers(json.Value("hour", answers.minutes->dwHour), "minutes",
                   Marked(answers.minutes->byMinutes));
    if (local) {
      json.Value("folder", local->szFolder);
      WriteSpans(json, "local", local->have);
      WriteSpans(json, "missing", local->missing);
    }
    json.Value("complete", bComplete).EndObject();
    std::printf("%s\n", json.Text().c_str());
  } else {
    for (const RecTimeRange& range : answers.ranges)
      std::printf("recorded: %s .. %s\n", RecordTimeText(range.dwStartTime).c_str(),
                  RecordTimeText(range.dwEndTime).c_str());
    PrintNumbers("dates", dates);
    if (answers.hours)
      PrintNumbers(("hours of " + std::to_string(answers.hours->dwDate)).c_str(),
                   Marked(answers.hours->byHours));
    if (answers.minutes)
      PrintNumbers(("minutes of hour " + std::to_string(answers.minutes->dwHour)).c_str(),
                   Marked(answers.minutes->byMinutes));
    if (local) {
      std::printf("folder: %s\n", local->szFolder.c_str());
      PrintSpans("local", local->have);
      PrintSpans("missing", local->missing);
    }
    // JSON reports the same through its complete field.
    if (!bComplete) std::printf("incomplete: the camera did not answer every question in time\n");
  }
  return bComplete ? EXIT_OK : EXIT_INCOMPLETE;
}

// YYYYMMDD or YYYY-MM-DD.
bool ParseDate(const std::string& text, uint32_t& dwDate) {
  // A ten-character text with dashes at positions 4 and 7 loses them; any other text must already
  // be eight digits.
  std::string szDigits = text;
  if (text.size() == 10 && text[4] == '-' && text[7] == '-')
    szDigits = text.substr(0, 4) + text.substr(5, 2) + text.substr(8);
  const bool bDigits = szDigits.size() == 8 && std::all_of(szDigits.begin(), szDigits.end(),
                                                           [](char c) { return c >= '0' && c <= '9'; });
  const unsigned uDate = bDigits ? unsigned(std::stoul(szDigits)) : 0;
  // Only month 1..12 and day 1..31 are checked; the year is any four digits, and eight digits
  // always fit in stoul.
  const unsigned uMonth = uDate / 100 % 100, uDay = uDate % 100;
  if (!bDigits || uMonth < 1 || uMonth > 12 || uDay < 1 || uDay > 31) {
    std::fprintf(stderr, "velmoractl: --date: not a date YYYYMMDD or YYYY-MM-DD: %s\n", text.c_str());
    return false;
  }
  dwDate = uDate;
  return true;
}
}  // namespace

// No fixed positional values; --date and --hour take values, and --local is a flag.
std::optional<CommandRun> ParseRecordings(const std::vector<std::string>& args) {
  std::optional<CameraCommandOptions> camera =
      ParseCameraCommand("recordings", args, 0, {"--date", "--hour"}, {"--local"});
  if (!camera) return std::nullopt;
  RecordingsQuery query{*camera, std::nullopt, std::nullopt, std::nullopt};
  // With --local one further value, the folder, is allowed; without it none are.
  const bool bLocal = !camera->flags.empty();
  if (camera->values.size() > (bLocal ? 1u : 0u)) {
    std::fprintf(stderr, "velmoractl: recordings: unexpected argument %s\n", camera->values.back().c_str());
    return std::nullopt;
  }
  if (bLocal) query.szLocalRoot = camera->values.empty() ? std::string() : camera->values.front();
  if (auto it = camera->options.find("--date"); it != camera->options.end()) {
    uint32_t dwDate = 0;
    if (!ParseDate(it->second, dwDate)) return std::nullopt;
    query.date = dwDate;
  }
  // Options sit in a map, so --date is already parsed here whatever their order on the command
  // line.
  if (auto it = camera->options.find("--hour"); it != camera->options.end()) {
    unsigned uHour = 0;
    if (!ParseUnsignedText("--hour", it->second, 23, uHour)) return std::nullopt;
    if (!query.date) {
      std::fprintf(stderr, "velmoractl: recordings: --hour needs --date\n");
      return std::nullopt;
    }
    query.hour = uHour;
  }
  // The closure copies the query; the empty root is resolved here because only the run has the
  // application's config.
  return [query](CAppContext& app, CPollEventLoop& loop) {
    RecordingsQuery run = query;
    if (run.szLocalRoot && run.szLocalRoot->empty())
      run.szLocalRoot = Utf16ToUtf8(app.Config().GetRecordPath());
    return RunRecordings(app, loop, run);
  };
}
