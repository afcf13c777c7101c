#pragma once
// The playback pane's logic without its window: the speed and date lists, the hour and minute
// strips with their marks, the seconds slider and which of Play, Pause, Resume and Next-frame is
// shown. It asks the record-query engine for the dates, hours and minutes of the camera selected
// for playback, starts, pauses and steers its record stream, and follows the position of every
// played frame. The Qt pane and velmoractl both drive it and draw from its state.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "device/IDeviceManager.h"
#include "device/NotifyIds.h"
#include "platform/EventLoop.h"
#include "protocol/MSCmdEvents.h"

class CMSCmd;
class CNotifyManager;

// One entry of the speed list: its text and the value sent with the speed request. Slow speeds
// are 32 plus the divisor, 0 plays frame by frame.
struct PlaybackSpeed {
  uint32_t dwTextId;
  uint8_t byValue;
};
extern const std::array<PlaybackSpeed, 9> PLAYBACK_SPEEDS;
constexpr uint8_t PLAYBACK_SPEED_BY_FRAME = 0;

// The buttons that share one place; one is shown at a time.
enum class PlaybackButton : uint8_t { Play, Resume, Pause, NextFrame };

// A strip cell: no recordings, recordings, or recordings of the second kind.
enum class RecordMark : uint8_t { Empty = 0, Normal = 1, Second = 2 };
RecordMark MarkOf(uint8_t byMark);

// Strip colours as platform colour values (0x00BBGGRR), by mark; the strip's own colour is the last.
constexpr uint32_t STRIP_COLOUR_NORMAL = 187134;
constexpr uint32_t STRIP_COLOUR_SECOND = 4193795;
constexpr uint32_t STRIP_COLOUR_BACKGROUND = 15835700;

constexpr int HOURS_PER_DAY = 24;
constexpr int MINUTES_PER_HOUR = 60;
constexpr int NO_SELECTION = -1;

// What the view is told.
enum class PlaybackChange : uint8_t {
  State,      // any of the state below changed: draw again
  Completed,  // the camera ended the record stream: the "Completed" balloon at the Play button
};

class CPlaybackModel final : private INotifySink, private IMessageTarget {
 public:
  // Record-query events reach the model as these messages of its own window.
  static constexpr UINT MSG_REC_DATE = 0x8001;
  static constexpr UINT MSG_REC_HOUR = 0x8002;
  static constexpr UINT MSG_REC_MINUTE = 0x8003;
  static constexpr UINT MSG_RECORD_FINISH = 0x8004;
  static constexpr uint32_t PLAY_FROM_CARD_START = 1;  // record time of the card's beginning

  // Subscribes to the engine's record events and the hub's playback notifications, then is
  // disabled until a camera is selected for playback.
  CPlaybackModel(CEventLoop& loop, IDeviceManager& devices, CMSCmd& msCmd, CNotifyManager& notify);
  ~CPlaybackModel();
  CPlaybackModel(const CPlaybackModel&) = delete;
  CPlaybackModel& operator=(const CPlaybackModel&) = delete;

  void SetObserver(std::function<void(PlaybackChange)> fnObserver) { m_fnObserver = std::move(fnObserver); }
  // The end of the record stream is acted on only while the pane is shown (shown by default).
  void SetShown(bool bShown) { m_bShown = bShown; }

  // The view's actions. All but Play, Pause, Resume and NextFrame do nothing while Play is shown.
  void Play();
  void Pause();
  void Resume();
  void NextFrame();
  void ChooseSpeed(int nIndex);
  void ChooseDate(int nIndex);
  void ClickHour(int nHour);
  void ClickMinute(int nMinute);
  void MoveSlider(int nSecond);
  void PreviousMinute();
  void NextMinute();
  // Plays from any record time; the strips follow the positions that arrive.
  void PlayFrom(uint32_t dwRecordTime);

  // State for drawing.
  bool IsEnabled() const { return m_bEnabled; }
  bool IsShown(PlaybackButton enButton) const { return m_shown[static_cast<size_t>(enButton)]; }
  bool IsPaused() const { return m_bPaused; }
  int SpeedIndex() const { return m_nSpeedIndex; }
  const std::vector<uint32_t>& Dates() const { return m_dates; }  // yyyymmdd, the camera's order
  int DateIndex() const { return m_nDateIndex; }
  int64_t CurrentDate() const { return m_llCurrentDate; }  // -1 when none
  const std::array<RecordMark, HOURS_PER_DAY>& HourMarks() const { return m_hours; }
  const std::array<RecordMark, MINUTES_PER_HOUR>& MinuteMarks() const { return m_minutes; }
  int SelectedHour() const { return m_nHour; }
  int SelectedMinute() const { return m_nMinute; }
  int Slider() const { return m_nSlider; }
  // "yyyy/mm/dd" of a date list entry.
  static std::string DateText(uint32_t dwDate);

 private:
  void NotifySink(uint32_t dwNotifyID, void* pData) override;
  LRESULT OnMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;

  void OnSelectPlayback();
  void OnCancelSelectPlayback();
  void OnPosition(uint32_t dwRecordTime);
  void OnDates(const RecDateList& list);
  void OnHours(const RecHourMap& map);
  void OnMinutes(const RecMinuteMap& map);
  void OnRecordFinish(uint32_t dwDVIPID);

  // The camera selected in the device manager; none is an assertion.
  const DeviceInfo& Camera() const;
  bool IsSelectedCamera(uint32_t dwDVIPID) const;
  // Play, Pause, Resume and Next-frame hidden or shown as the pause flag and speed say.
  void ShowPlayButtons(bool bPlaying);
  void Reset();
  void Stop();
  void PlayFromTime(uint32_t dwRecordTime);
  void PlayFromSelection(int nSecond);
  void ClearHours();
  void ClearMinutes();
  void SelectDate(int nIndex);
  bool Guarded() const { return IsShown(PlaybackButton::Play); }
  void Changed() const;

  CEventLoop& m_loop;
  IDeviceManager& m_devices;
  CMSCmd& m_msCmd;
  CNotifyManager& m_notify;
  HWND m_hWnd;
  std::function<void(PlaybackChange)> m_fnObserver;

  bool m_bEnabled = false;
  bool m_bShown = true;
  bool m_bPaused = false;
  std::array<bool, 4> m_shown{true, false, false, false};
  int m_nSpeedIndex = NO_SELECTION;
  std::vector<uint32_t> m_dates;
  int m_nDateIndex = NO_SELECTION;
  int64_t m_llCurrentDate = -1;
  std::array<RecordMark, HOURS_PER_DAY> m_hours{};
  std::array<RecordMark, MINUTES_PER_HOUR> m_minutes{};
  int m_nHour = NO_SELECTION;
  int m_nMinute = NO_SELECTION;
  int m_nSlider = 0;
};
