// The playback model driven by the real device manager and record-query engine: what it asks the
// camera for, how its lists, strips, slider and buttons follow the answers and positions, and what
// the guard keeps from happening before playback starts.
#include <cstdio>
#include <functional>
#include <string>

#include "DeviceManagerTestSupport.h"
#include "protocol/RecordTime.h"
#include "record/PlaybackModel.h"

using namespace dmtest;

namespace {
// CAMERA_ID is the discovered and selected camera; OTHER_ID is never discovered and only tags
// answers the model must ignore.
constexpr uint32_t CAMERA_ID = 0x0A;
constexpr uint32_t OTHER_ID = 0x0B;
// Dates are yyyymmdd numbers, shown by DateText as "2024/03/02".
constexpr uint32_t DAY1 = 20240301;
constexpr uint32_t DAY2 = 20240302;

// Reads a big-endian 32-bit word; bytes 00 00 01 2C give 300.
uint32_t Word(const std::vector<uint8_t>& bytes, size_t nOffset) {
  const uint8_t* p = bytes.data() + nOffset;
  return uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3];
}

// Renders a record time as "2024-03-01 05:00:00" through FromRecordTime.
std::string TimeText(uint32_t dwRecordTime) {
  const RecordDateTime t = FromRecordTime(dwRecordTime);
  char text[40];
  std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d", t.nYear, t.nMonth, t.nDay, t.nHour,
                t.nMinute, t.nSecond);
  return text;
}

// A record-query request as a short text: "dates", "hours 20240301", "start x2 2024-03-01 05:00:00".
std::string Describe(const std::vector<uint8_t>& packet) {
  // The body starts after a 16-byte header, and packet[1] holds the command code. Fields sit at
  // fixed body offsets: the hours request has its date at 4, the minutes request has its date at 8
  // and hour at 12, and the start request has its mode at 0, speed byte at 5, start time at 6 (1
  // means the card start) and end at 14. An end other than RECORD_TIME_PLAY_TO_END is flagged "
  // bad end".
  const std::vector<uint8_t> body(packet.begin() + 16, packet.end());
  switch (packet[1]) {
    case 0x21:
      return "dates";
    case 0x14:
      return "hours " + std::to_string(Word(body, 4));
    case 0x16:
      return "minutes " + std::to_string(Word(body, 8)) + " " + std::to_string(Word(body, 12));
    case 0x32: {
      const std::string szStart = Word(body, 6) == 1 ? "card start" : TimeText(Word(body, 6));
      return "start mode " + std::to_string(Word(body, 0)) + " x" + std::to_string(body[5]) + " " + szStart +
             (Word(body, 14) == RECORD_TIME_PLAY_TO_END ? "" : " bad end");
    }
    case 0x34:
      return "stop";
    case 0x36:
      return "pause";
    case 0x38:
      return "resume";
    case 0x3A:
      return "audio " + std::to_string(Word(body, 0));
    case 0x3C:
      return "speed " + std::to_string(body[0]);
    case 0x42:
      return "next frame";
    default:
      return "code " + std::to_string(packet[1]);
  }
}

// Marks a single camera's date; hours not listed stay 0.
RecHourMap Hours(uint32_t dwDVIPID, uint32_t dwDate, std::initializer_list<std::pair<int, uint8_t>> marks) {
  RecHourMap map{dwDVIPID, dwDate, {}, {}};
  for (auto [nHour, byMark] : marks) map.byHours[nHour] = byMark;
  return map;
}

RecMinuteMap Minutes(uint32_t dwDVIPID, uint32_t dwDate, uint32_t dwHour,
                     std::initializer_list<std::pair<int, uint8_t>> marks) {
  RecMinuteMap map{dwDVIPID, dwDate, dwHour, {}};
  for (auto [nMinute, byMark] : marks) map.byMinutes[nMinute] = byMark;
  return map;
}

// Builds the record time that a position notification carries for a date and time of day.
uint32_t At(uint32_t dwDate, int nHour, int nMinute, int nSecond) {
  return ToRecordTime(RecordDateTimeOf(dwDate, nHour, nMinute, nSecond));
}
}  // namespace

// Starts the device manager, discovers the camera and builds the model on the fixture's loop,
// manager, command channel and hub. The observer counts only Completed changes.
class PlaybackModelTest : public DeviceManagerTest {
 protected:
  void SetUp() override {
    DeviceManagerTest::SetUp();
    Start();
    m_pCamera = Discover(Camera(CAMERA_ID, u"Yard", "YARD-0001", Now()));
    ASSERT_NE(m_pCamera, nullptr);
    m_pCamera->bListenFromCam = 1;
    // Built in an optional so that TearDown can destroy the model before the base fixture's
    // teardown.
    m_model.emplace(m_loop, Manager(), m_msCmd, m_hub);
    m_model->SetObserver([this](PlaybackChange enChange) {
      if (enChange == PlaybackChange::Completed) ++m_nCompleted;
    });
  }
  void TearDown() override {
    m_model.reset();
    DeviceManagerTest::TearDown();
  }

  // Selects the camera for playback (the model plays at once) and answers the dates, the first
  // date's hours (hour 5, second kind at 7) and hour 5's minutes (minute 30).
  void StartPlayback() {
    // Selection with PT_SD_CARD_PLAYBACK starts playback. The answers follow the order in which
    // the model asks: dates, then the first date's hours, then the minutes of its first marked
    // hour, 5.
    Manager().SelectDevice(CAMERA_ID, SINGLE, PT_SD_CARD_PLAYBACK);
    AnswerDates(CAMERA_ID, {DAY1, DAY2});
    AnswerHours(Hours(CAMERA_ID, DAY1, {{5, 0x01}, {7, 0x03}}));
    AnswerMinutes(Minutes(CAMERA_ID, DAY1, 5, {{30, 0x01}, {31, 0x05}}));
    // Drains every request sent so far, so each test begins with nothing pending.
    Requests();
  }
  void AnswerDates(uint32_t dwDVIPID, std::vector<uint32_t> dates) {
    // The list points into the by-value vector, which lives until NotifyEvent returns.
    RecDateList list{dwDVIPID, static_cast<uint32_t>(dates.size()), dates.data()};
    m_msCmd.NotifyEvent<MS_EVT_REC_DATE>(0, list);
  }
  void AnswerHours(RecHourMap map) { m_msCmd.NotifyEvent<MS_EVT_REC_HOUR>(0, map); }
  void AnswerMinutes(RecMinuteMap map) { m_msCmd.NotifyEvent<MS_EVT_REC_MINUTE>(0, map); }
  void Finish(uint32_t dwDVIPID) { m_msCmd.Notify(MS_EVT_RECORD_FINISH, 0, dwDVIPID); }
  void Position(uint32_t dwRecordTime) {
    uint32_t words[2] = {dwRecordTime, 0};
    // A position notification is two words: the record time, then 0.
    m_hub.Notify(DWORD_NOTIFYID_PLAYBACK_POSITION, words);
  }

  // The playback requests sent since the last call, each acknowledged so that the next one leaves
  // (the set-up requests of the device manager are left out).
  std::vector<std::string> Requests() {
    std::vector<std::string> out;
    // Acknowledging inside the loop can release the next queued request, which grows the sent
    // list; the loop picks it up, so one call drains a whole chain.
    while (m_nSeen < m_envelopes.sent.size()) {
      const SentEnvelope e = m_envelopes.sent[m_nSeen++];
      // Only code-0x59 envelopes to the camera carry playback requests; all other traffic comes
      // from the manager's set-up.
      if (e.byCode != 0x59 || e.dwDVIPID != CAMERA_ID) continue;
      const std::vector<uint8_t> packet(e.body.begin() + 4, e.body.end());
      // The packet starts after the body's first 4 bytes. Codes 0x6A and 0x6C are acknowledged but
      // not listed.
      if (packet[1] != 0x6A && packet[1] != 0x6C) out.push_back(Describe(packet));
      m_msCmd.OnTransferAck(e.body.data(), 4, e.dwDVIPID);
    }
    return out;
  }
  std::string Buttons() const {
    std::string text;
    const std::pair<PlaybackButton, const char*> names[] = {{PlaybackButton::Play, "play"},
                                                            {PlaybackButton::Resume, "resume"},
                                                            {PlaybackButton::Pause, "pause"},
                                                            {PlaybackButton::NextFrame, "next"}};
    for (auto [enButton, pszName] : names)
      if (m_model->IsShown(enButton)) text += text.empty() ? pszName : std::string("+") + pszName;
    return text;
  }
  // Maps a speed value to its index in PLAYBACK_SPEEDS, or -1 when the value is absent; index 2
  // sends "speed 4".
  int SpeedIndexOf(uint8_t byValue) const {
    for (size_t i = 0; i < PLAYBACK_SPEEDS.size(); ++i)
      if (PLAYBACK_SPEEDS[i].byValue == byValue) return static_cast<int>(i);
    return -1;
  }

  DeviceInfo* m_pCamera = nullptr;
  std::optional<CPlaybackModel> m_model;
  // Index into m_envelopes.sent of the first envelope Requests has not read yet.
  size_t m_nSeen = 0;
  int m_nCompleted = 0;
};

TEST_F(PlaybackModelTest, SelectionPlaysFromTheCardStartAndFillsTheListsFromTheAnswers) {
  // Disabled until a camera is selected for playback.
  EXPECT_FALSE(m_model->IsEnabled());
  Manager().SelectDevice(CAMERA_ID, SINGLE, PT_SD_CARD_PLAYBACK);
  EXPECT_TRUE(m_model->IsEnabled());
  EXPECT_EQ(Buttons(), "pause");
  EXPECT_EQ(m_model->SpeedIndex(), 0);
  // Playback starts at speed 1 (x1) from the card start before any dates are known, then turns
  // audio on.
  EXPECT_EQ(Requests(), (std::vector<std::string>{"dates", "start mode 2 x1 card start", "audio 1"}));

  // The first listed date becomes current, whatever its order, and its hours are asked.
  AnswerDates(CAMERA_ID, {DAY2, DAY1});  // the camera's order is kept
  EXPECT_EQ(m_model->Dates(), (std::vector<uint32_t>{DAY2, DAY1}));
  EXPECT_EQ(CPlaybackModel::DateText(m_model->Dates()[0]), "2024/03/02");
  EXPECT_EQ(m_model->DateIndex(), 0);
  EXPECT_EQ(m_model->CurrentDate(), DAY2);
  EXPECT_EQ(Requests(), (std::vector<std::string>{"hours 20240302"}));

  // Bit 0 marks a recording: 0x02 lacks it and reads Empty. With bit 0 set, the kind bits in 0x1F
  // and 0x09 give Second, while bit 5 in 0x21 leaves Normal.
  AnswerHours(Hours(CAMERA_ID, DAY2, {{3, 0x02}, {6, 0x01}, {9, 0x1F}, {10, 0x21}}));
  EXPECT_EQ(m_model->HourMarks()[3], RecordMark::Empty);  // kind bits without the present bit
  EXPECT_EQ(m_model->HourMarks()[6], RecordMark::Normal);
  EXPECT_EQ(m_model->HourMarks()[9], RecordMark::Second);
  EXPECT_EQ(m_model->HourMarks()[10], RecordMark::Normal);  // bit 5 is no kind bit
  // The first hour with a recording is selected and its minutes asked; hour 3 is skipped as Empty.
  EXPECT_EQ(m_model->SelectedHour(), 6);
  EXPECT_EQ(Requests(), (std::vector<std::string>{"minutes 20240302 6"}));

  AnswerMinutes(Minutes(CAMERA_ID, DAY2, 6, {{0, 0x01}, {59, 0x09}}));
  EXPECT_EQ(m_model->MinuteMarks()[0], RecordMark::Normal);
  EXPECT_EQ(m_model->MinuteMarks()[59], RecordMark::Second);
  // A minutes answer selects no minute and sends nothing further.
  EXPECT_EQ(m_model->SelectedMinute(), NO_SELECTION);
  EXPECT_TRUE(Requests().empty());
}

TEST_F(PlaybackModelTest, AnswersForAnotherCameraOrAStaleDateOrHourAreIgnored) {
  // After StartPlayback the dates are DAY1 and DAY2, DAY1 is current and hour 5 is selected; each
  // answer below must leave all of that alone and send nothing.
  StartPlayback();
  const auto marksBefore = m_model->MinuteMarks();
  struct Case {
    const char* pszName;
    std::function<void()> answer;
  };
  const Case cases[] = {
      {"dates of another camera", [&] { AnswerDates(OTHER_ID, {20200101}); }},
      {"hours of another camera",
       [&] {
         AnswerHours(Hours(OTHER_ID, DAY1, {{1, 1}}));
       }},
      {"hours of a date not current",
       [&] {
         // DAY2 is listed but not current, so its hours are stale.
         AnswerHours(Hours(CAMERA_ID, DAY2, {{1, 1}}));
       }},
      {"minutes of another hour",
       [&] {
         // Hour 7 has recordings, but hour 5 is the selected one.
         AnswerMinutes(Minutes(CAMERA_ID, DAY1, 7, {{1, 1}}));
       }},
      {"minutes of a date not current",
       [&] {
         AnswerMinutes(Minutes(CAMERA_ID, DAY2, 5, {{1, 1}}));
       }},
      {"end of another camera's stream", [&] { Finish(OTHER_ID); }},
  };
  for (const Case& c : cases) {
    c.answer();
    EXPECT_EQ(m_model->Dates(), (std::vector<uint32_t>{DAY1, DAY2})) << c.pszName;
    EXPECT_EQ(m_model->SelectedHour(), 5) << c.pszName;
    EXPECT_EQ(m_model->MinuteMarks(), marksBefore) << c.pszName;
    EXPECT_EQ(Buttons(), "pause") << c.pszName;
    EXPECT_TRUE(Requests().empty()) << c.pszName;
  }
}

TEST_F(PlaybackModelTest, ButtonsFollowPauseAndSpeed) {
  struct Step {
    const char* pszAction;
    std::string szButtons;
    std::vector<std::string> requests;
  };
  // The steps run in order on one playback, and each depends on the state the one before left.
  // Speed 0 swaps resume for next; pause and next do nothing while their button is hidden; a speed
  // change while paused keeps the pause.
  const Step steps[] = {
      {"pause", "resume", {"pause"}},
      {"speed 2", "resume", {"speed 2"}},
      {"speed 0", "next", {"speed 0"}},
      {"pause", "next", {}},  // hidden: nothing happens
      {"next", "next", {"next frame"}},
      {"speed 2", "resume", {"speed 2"}},  // still paused
      {"resume", "pause", {"resume"}},
      {"speed 40", "pause", {"speed 40"}},
      {"next", "pause", {}},
  };
  StartPlayback();
  for (const Step& step : steps) {
    const std::string szAction = step.pszAction;
    if (szAction == "pause") m_model->Pause();
    if (szAction == "resume") m_model->Resume();
    if (szAction == "next") m_model->NextFrame();
    if (szAction.starts_with("speed "))
      m_model->ChooseSpeed(SpeedIndexOf(uint8_t(std::stoi(szAction.substr(6)))));
    EXPECT_EQ(Buttons(), step.szButtons) << szAction;
    EXPECT_EQ(Requests(), step.requests) << szAction;
  }
  // Play again from the start: normal speed, not paused.
  m_model->Pause();
  // Play starts over: speed index 0, not paused, and the date list emptied until new dates arrive.
  m_model->Play();
  EXPECT_EQ(Buttons(), "pause");
  EXPECT_EQ(m_model->SpeedIndex(), 0);
  EXPECT_TRUE(m_model->Dates().empty());
}

TEST_F(PlaybackModelTest, CellsSliderAndMinuteButtonsPlayFromTheChosenTime) {
  struct Case {
    const char* pszName;
    std::function<void(CPlaybackModel&)> action;
    std::vector<std::string> requests;
  };
  // ChooseDate and ClickHour ask for the new hours or minutes and play from that date's midnight
  // or that hour's start. Clicking the selected hour, or hour 24 outside the strip, sends nothing.
  const Case cases[] = {
      {"date",
       [](CPlaybackModel& m) { m.ChooseDate(1); },
       {"hours 20240302", "start mode 2 x1 2024-03-02 00:00:00"}},
      {"hour",
       [](CPlaybackModel& m) { m.ClickHour(7); },
       {"minutes 20240301 7", "start mode 2 x1 2024-03-01 07:00:00"}},
      {"same hour", [](CPlaybackModel& m) { m.ClickHour(5); }, {}},
      {"hour out of the strip", [](CPlaybackModel& m) { m.ClickHour(24); }, {}},
      {"minute", [](CPlaybackModel& m) { m.ClickMinute(31); }, {"start mode 2 x1 2024-03-01 05:31:00"}},
      {"slider without a minute", [](CPlaybackModel& m) { m.MoveSlider(10); }, {}},
      {"minute then slider",
       [](CPlaybackModel& m) {
         m.ClickMinute(30);
         // The slider gives the second within the selected minute, so 42 plays from 05:30:42; with
         // no minute selected it is ignored.
         m.MoveSlider(42);
       },
       {"start mode 2 x1 2024-03-01 05:30:00", "start mode 2 x1 2024-03-01 05:30:42"}},
      {"next minute",
       [](CPlaybackModel& m) {
         m.ClickMinute(59);
         // From minute 59, the next minute rolls over into hour 6.
         m.NextMinute();
       },
       {"start mode 2 x1 2024-03-01 05:59:00", "start mode 2 x1 2024-03-01 06:00:00"}},
      {"previous minute without a minute", [](CPlaybackModel& m) { m.PreviousMinute(); }, {}},
      {"4x speed plays on at that speed",
       [](CPlaybackModel& m) {
         // Index 2 is speed value 4, and the following start request carries x4.
         m.ChooseSpeed(2);
         m.ClickMinute(1);
       },
       {"speed 4", "start mode 2 x4 2024-03-01 05:01:00"}},
  };
  for (const Case& c : cases) {
    // Each case starts fresh; deselecting afterwards and draining its requests keeps the stop
    // traffic out of the next case.
    StartPlayback();
    c.action(*m_model);
    EXPECT_EQ(Requests(), c.requests) << c.pszName;
    Manager().CancelSelectDevice();
    Requests();
  }
}

TEST_F(PlaybackModelTest, PreviousMinuteAtMidnightPlaysTheDayBefore) {
  StartPlayback();
  m_model->ChooseDate(1);
  // With hour 0 marked on DAY2, hour 0 is selected, so ClickMinute(0) plays from DAY2 00:00.
  AnswerHours(Hours(CAMERA_ID, DAY2, {{0, 1}}));
  m_model->ClickMinute(0);
  // Drops the click's own requests, so only the previous minute's request is compared.
  Requests();
  m_model->PreviousMinute();
  // One minute before DAY2 midnight is 23:59 of DAY1.
  EXPECT_EQ(Requests(), (std::vector<std::string>{"start mode 2 x1 2024-03-01 23:59:00"}));
}

TEST_F(PlaybackModelTest, PositionsMoveDateHourMinuteAndSlider) {
  struct Step {
    const char* pszName;
    uint32_t dwTime;
    uint32_t dwDate;
    int nHour, nMinute, nSlider;
    std::vector<std::string> requests;
  };
  // The steps run on one playback, in order. A position in the selected hour selects its minute
  // and sets the slider to its seconds. A position that changes the hour selects it, asks its
  // minutes and leaves minute and slider cleared until the next position, even though no minutes
  // answer comes. A position on a listed date clears the hour and asks that date's hours. A date
  // not in the list changes nothing and sends nothing.
  const Step steps[] = {
      {"same hour, another minute", At(DAY1, 5, 30, 0), DAY1, 5, 30, 0, {}},
      {"a second later", At(DAY1, 5, 30, 1), DAY1, 5, 30, 1, {}},
      {"same second again", At(DAY1, 5, 30, 1), DAY1, 5, 30, 1, {}},
      {"another hour", At(DAY1, 6, 0, 0), DAY1, 6, NO_SELECTION, 0, {"minutes 20240301 6"}},
      {"minute of that hour", At(DAY1, 6, 0, 2), DAY1, 6, 0, 0, {}},
      {"midnight into a listed date",
       At(DAY2, 0, 0, 3),
       DAY2,
       NO_SELECTION,
       NO_SELECTION,
       0,
       {"hours 20240302"}},
      {"a date not in the list", At(20240305, 1, 2, 3), DAY2, NO_SELECTION, NO_SELECTION, 0, {}},
      {"its hour", At(DAY2, 0, 0, 4), DAY2, 0, NO_SELECTION, 0, {"minutes 20240302 0"}},
  };
  StartPlayback();
  for (const Step& step : steps) {
    Position(step.dwTime);
    EXPECT_EQ(m_model->CurrentDate(), step.dwDate) << step.pszName;
    EXPECT_EQ(m_model->SelectedHour(), step.nHour) << step.pszName;
    EXPECT_EQ(m_model->SelectedMinute(), step.nMinute) << step.pszName;
    EXPECT_EQ(m_model->Slider(), step.nSlider) << step.pszName;
    EXPECT_EQ(Requests(), step.requests) << step.pszName;
  }
}

TEST_F(PlaybackModelTest, EndOfStreamStopsAndBlocksTheControlsUntilPlay) {
  StartPlayback();
  // While the pane is hidden, the end of the stream changes nothing and sends nothing.
  m_model->SetShown(false);  // a hidden pane lets the end pass
  Finish(CAMERA_ID);
  EXPECT_EQ(Buttons(), "pause");
  EXPECT_TRUE(Requests().empty());
  m_model->SetShown(true);
  Finish(CAMERA_ID);
  EXPECT_EQ(m_nCompleted, 1);
  EXPECT_EQ(Buttons(), "play");
  EXPECT_TRUE(m_model->IsEnabled());
  // The end turns audio off and stops playback; the pane stays enabled, with only play shown.
  EXPECT_EQ(Requests(), (std::vector<std::string>{"audio 0", "stop"}));

  // Every control except Play is blocked after the end: none sends a request, selects an hour,
  // moves the slider or brings back another button.
  const std::function<void(CPlaybackModel&)> guarded[] = {
      [](CPlaybackModel& m) { m.ChooseDate(0); },    [](CPlaybackModel& m) { m.ClickHour(3); },
      [](CPlaybackModel& m) { m.ClickMinute(3); },   [](CPlaybackModel& m) { m.MoveSlider(3); },
      [](CPlaybackModel& m) { m.PreviousMinute(); }, [](CPlaybackModel& m) { m.NextMinute(); },
      [](CPlaybackModel& m) { m.ChooseSpeed(1); },   [](CPlaybackModel& m) { m.PlayFrom(1000); },
      [](CPlaybackModel& m) { m.Pause(); },          [](CPlaybackModel& m) { m.NextFrame(); },
  };
  for (const auto& action : guarded) {
    action(*m_model);
    EXPECT_TRUE(Requests().empty());
    EXPECT_EQ(m_model->SelectedHour(), NO_SELECTION);
    EXPECT_EQ(m_model->Slider(), 0);
    EXPECT_EQ(Buttons(), "play");
  }
  m_model->Play();
  // Play repeats the selection's start sequence.
  EXPECT_EQ(Requests(), (std::vector<std::string>{"dates", "start mode 2 x1 card start", "audio 1"}));
}

TEST_F(PlaybackModelTest, DeselectionDisablesAndStops) {
  StartPlayback();
  Manager().CancelSelectDevice();
  EXPECT_FALSE(m_model->IsEnabled());
  EXPECT_EQ(Buttons(), "play");
  // Deselection leaves no current date and reports -1.
  EXPECT_EQ(m_model->CurrentDate(), -1);
  const std::vector<std::string> requests = Requests();
  // Only the first two requests are compared, since the manager may send more after them.
  ASSERT_GE(requests.size(), 2u);
  EXPECT_EQ(std::vector<std::string>(requests.begin(), requests.begin() + 2),
            (std::vector<std::string>{"audio 0", "stop"}));
  m_model->Play();  // a disabled pane does nothing
  EXPECT_TRUE(Requests().empty());
}
