/*
 * Holds the playback pane's state and drives the record stream of the camera selected in the
 * device manager. The select-playback notification enables the model and calls Play. Play resets
 * everything, asks for the date list and streams from the card's start. Each reply narrows the
 * view: the first date gets its hours requested, and the first hour with recordings gets its
 * minutes requested. Replies for another camera, date or hour are dropped. Frame positions move
 * the selection along and request new strips, and every visible change reaches the observer
 * through Changed.
 */
#include "record/PlaybackModel.h"

#include <cstdio>

#include "device/NotifyManager.h"
#include "lang/TextIds.h"
#include "log/DebugLog.h"
#include "protocol/MSCmd.h"
#include "protocol/MSCmdEvents.h"
#include "protocol/RecordTime.h"

// Index 0 is the normal speed that Play picks (kNormalSpeedIndex). ShowPlayButtons recognises the
// frame-by-frame entry by its byValue, not by its index.
const std::array<PlaybackSpeed, 9> PLAYBACK_SPEEDS = {{
    {IDS_CMB_FASTPLAY1, 1},
    {IDS_CMB_FASTPLAY2, 2},
    {IDS_CMB_FASTPLAY4, 4},
    {IDS_CMB_FASTPLAY8, 8},
    {IDS_CMB_FASTPLAY16, 16},
    {IDS_CMB_FASTPLAY32, 34},
    {IDS_CMB_FASTPLAY64, 36},
    {IDS_CMB_FASTPLAY128, 40},
    {IDS_CMB_PLAYSTEPBYSTEP, PLAYBACK_SPEED_BY_FRAME},
}};

namespace {
// The constructor registers exactly these ids and the destructor removes them, so both use this
// one list.
constexpr uint32_t kNotifyIds[] = {
    DWORD_NOTIFYID_CAMERA_CANCEL_SELECT_PLAYBACK,
    DWORD_NOTIFYID_CAMERA_SELECT_PLAYBACK,
    DWORD_NOTIFYID_PLAYBACK_POSITION,
};
constexpr int kNormalSpeedIndex = 0;

// PlaybackButton values index m_shown directly.
size_t ButtonIndex(PlaybackButton enButton) { return static_cast<size_t>(enButton); }
}  // namespace

// A cell with no present bit is Empty whatever its kind bits say. Otherwise any kind bit makes it
// Second.
RecordMark MarkOf(uint8_t byMark) {
  if ((byMark & REC_MARK_PRESENT) == 0) return RecordMark::Empty;
  return (byMark & REC_MARK_KIND_MASK) != 0 ? RecordMark::Second : RecordMark::Normal;
}

// The window is created in the initializer so the subscriptions below can target m_hWnd. Engine
// events then arrive through OnMessage.
CPlaybackModel::CPlaybackModel(CEventLoop& loop, IDeviceManager& devices, CMSCmd& msCmd,
                               CNotifyManager& notify)
    : m_loop(loop), m_devices(devices), m_msCmd(msCmd), m_notify(notify), m_hWnd(loop.CreateWindow(this)) {
  m_msCmd.Subscribe(MS_EVT_REC_DATE, m_hWnd, MSG_REC_DATE, false);
  m_msCmd.Subscribe(MS_EVT_REC_HOUR, m_hWnd, MSG_REC_HOUR, false);
  m_msCmd.Subscribe(MS_EVT_REC_MINUTE, m_hWnd, MSG_REC_MINUTE, false);
  m_msCmd.Subscribe(MS_EVT_RECORD_FINISH, m_hWnd, MSG_RECORD_FINISH, false);
  for (uint32_t dwId : kNotifyIds) m_notify.RegisterNotify(dwId, this);
}

CPlaybackModel::~CPlaybackModel() {
  for (uint32_t dwId : kNotifyIds) m_notify.RemoveNotify(dwId, this);
  for (uint8_t byEvent : {MS_EVT_REC_DATE, MS_EVT_REC_HOUR, MS_EVT_REC_MINUTE, MS_EVT_RECORD_FINISH})
    m_msCmd.Unsubscribe(byEvent, m_hWnd);
  // The window is destroyed only after the unsubscriptions that target it.
  m_loop.DestroyWindow(m_hWnd);
}

std::string CPlaybackModel::DateText(uint32_t dwDate) {
  char text[16];
  // The year, month and day come from dwDate / 10000, / 100 % 100 and % 100. The modulos bound
  // each field, so the text fits in 10 characters plus the NUL.
  std::snprintf(text, sizeof text, "%04u/%02u/%02u", unsigned(dwDate / 10000 % 10000),
                unsigned(dwDate / 100 % 100), unsigned(dwDate % 100));
  return text;
}

// --- notifications and engine events ------------------------------------------------------------

void CPlaybackModel::NotifySink(uint32_t dwNotifyID, void* pData) {
  switch (dwNotifyID) {
    case DWORD_NOTIFYID_CAMERA_SELECT_PLAYBACK:
      OnSelectPlayback();
      break;
    case DWORD_NOTIFYID_CAMERA_CANCEL_SELECT_PLAYBACK:
      OnCancelSelectPlayback();
      break;
    case DWORD_NOTIFYID_PLAYBACK_POSITION:
      // pData points to the frame's record time. Ids not in the list fall through and are ignored.
      OnPosition(*static_cast<const uint32_t*>(pData));
      break;
  }
}

LRESULT CPlaybackModel::OnMessage(HWND, UINT uMsg, WPARAM wParam, LPARAM lParam) {
  switch (uMsg) {
    case MSG_REC_DATE:
      OnDates(EventRecordOf<MS_EVT_REC_DATE>(wParam, lParam));
      break;
    case MSG_REC_HOUR:
      OnHours(EventRecordOf<MS_EVT_REC_HOUR>(wParam, lParam));
      break;
    case MSG_REC_MINUTE:
      OnMinutes(EventRecordOf<MS_EVT_REC_MINUTE>(wParam, lParam));
      break;
    case MSG_RECORD_FINISH:
      // The camera id comes in lParam.
      OnRecordFinish(static_cast<uint32_t>(lParam));
      break;
  }
  return 0;
}

void CPlaybackModel::OnSelectPlayback() {
  // The flag is set before Play because Play returns at once while the model is disabled.
  m_bEnabled = true;
  Play();
}

void CPlaybackModel::OnCancelSelectPlayback() {
  m_bEnabled = false;
  // Stop does not notify, so the change is reported here.
  Stop();
  Changed();
}

void CPlaybackModel::OnDates(const RecDateList& list) {
  if (!IsSelectedCamera(list.dwDVIPID)) return;
  // The list replaces the old one. When it is not empty, the first date is selected and its hours
  // are requested. When it is empty, nothing is selected.
  m_dates.assign(list.pDates, list.pDates + list.dwCount);
  m_nDateIndex = NO_SELECTION;
  ClearHours();
  ClearMinutes();
  m_nSlider = 0;
  if (!m_dates.empty()) {
    m_nDateIndex = 0;
    m_llCurrentDate = m_dates.front();
    m_msCmd.SendGetRecHour(list.dwDVIPID, m_dates.front());
  }
  Changed();
}

void CPlaybackModel::OnHours(const RecHourMap& map) {
  // The current date is -1 when nothing is selected, so no reply matches it then.
  if (!IsSelectedCamera(map.dwDVIPID) || map.dwDate != m_llCurrentDate) return;
  ClearHours();
  ClearMinutes();
  m_nSlider = 0;
  for (int nHour = 0; nHour < HOURS_PER_DAY; ++nHour) m_hours[nHour] = MarkOf(map.byHours[nHour]);
  // The first hour with any mark is selected and its minutes are requested. When every hour is
  // Empty, no hour is selected and nothing is sent.
  for (int nHour = 0; nHour < HOURS_PER_DAY; ++nHour) {
    if (m_hours[nHour] == RecordMark::Empty) continue;
    m_nHour = nHour;
    m_msCmd.SendGetRecMinute(map.dwDVIPID, map.dwDate, static_cast<uint32_t>(nHour));
    break;
  }
  Changed();
}

void CPlaybackModel::OnMinutes(const RecMinuteMap& map) {
  // A minute strip is taken only for the current date and the selected hour. Replies to an earlier
  // hour click are dropped.
  if (!IsSelectedCamera(map.dwDVIPID) || map.dwDate != m_llCurrentDate || m_nHour == NO_SELECTION ||
      map.dwHour != static_cast<uint32_t>(m_nHour))
    return;
  ClearMinutes();
  m_nSlider = 0;
  for (int nMinute = 0; nMinute < MINUTES_PER_HOUR; ++nMinute)
    m_minutes[nMinute] = MarkOf(map.byMinutes[nMinute]);
  Changed();
}

void CPlaybackModel::OnRecordFinish(uint32_t dwDVIPID) {
  // While the pane is hidden the end of the stream is ignored. Otherwise the observer first gets
  // State from Changed, then Completed.
  if (!IsSelectedCamera(dwDVIPID) || !m_bShown) return;
  Stop();
  Changed();
  if (m_fnObserver) m_fnObserver(PlaybackChange::Completed);
}

// The frame's record time moves the date, hour, minute and second along.
void CPlaybackModel::OnPosition(uint32_t dwRecordTime) {
  const RecordDateTime at = FromRecordTime(dwRecordTime);
  const uint32_t dwDate = RecordDateOf(at);
  // A new date that is in the list is selected and its hours are requested. One that is not in the
  // list changes nothing. In both cases the hour and minute wait for later positions.
  if (dwDate != m_llCurrentDate) {
    for (size_t i = 0; i < m_dates.size(); ++i) {
      if (m_dates[i] != dwDate) continue;
      SelectDate(static_cast<int>(i));
      ClearHours();
      ClearMinutes();
      m_nSlider = 0;
      m_msCmd.SendGetRecHour(Camera().dwDVIPID, dwDate);
      Changed();
      break;
    }
    return;
  }
  // Each position changes one level at most. A new hour clears the minute, so the next position of
  // that hour selects it. A new minute resets the slider, and within the same minute the slider
  // follows the second.
  if (at.nHour != m_nHour) {
    m_nHour = at.nHour;
    ClearMinutes();
    m_nSlider = 0;
    m_msCmd.SendGetRecMinute(Camera().dwDVIPID, dwDate, static_cast<uint32_t>(at.nHour));
  } else if (at.nMinute != m_nMinute) {
    m_nMinute = at.nMinute;
    m_nSlider = 0;
  } else if (at.nSecond != m_nSlider) {
    m_nSlider = at.nSecond;
  } else {
    // Nothing moved, so the observer is not told.
    return;
  }
  Changed();
}

// --- the view's actions ------------------------------------------------------------------------

void CPlaybackModel::Play() {
  if (!m_bEnabled) return;
  const DeviceInfo& camera = Camera();
  // Reset leaves the speed unselected. Setting index 0 right after lets ShowPlayButtons show Pause
  // and lets the stream start at that entry's value.
  Reset();
  m_nSpeedIndex = kNormalSpeedIndex;
  ShowPlayButtons(true);
  m_msCmd.SendGetRecDate(camera.dwDVIPID);
  PlayFromTime(PLAY_FROM_CARD_START);
  m_msCmd.SendPlayAudio(camera.dwDVIPID, camera.bListenFromCam != 0);
  Changed();
}

void CPlaybackModel::Pause() {
  // The Pause button is shown only while playing unpaused at a speed other than frame by frame.
  if (!m_bEnabled || !IsShown(PlaybackButton::Pause)) return;
  m_msCmd.SendPlayPause(Camera().dwDVIPID);
  m_bPaused = true;
  ShowPlayButtons(true);
  Changed();
}

void CPlaybackModel::Resume() {
  if (!m_bEnabled || !IsShown(PlaybackButton::Resume)) return;
  m_msCmd.SendPlayResume(Camera().dwDVIPID);
  m_bPaused = false;
  ShowPlayButtons(true);
  Changed();
}

void CPlaybackModel::NextFrame() {
  if (!m_bEnabled || !IsShown(PlaybackButton::NextFrame)) return;
  m_msCmd.SendNextFrame(Camera().dwDVIPID);
}

void CPlaybackModel::ChooseSpeed(int nIndex) {
  // Guarded is true while Play is shown, meaning no stream is playing.
  if (!m_bEnabled || Guarded()) return;
  if (nIndex < 0 || nIndex >= static_cast<int>(PLAYBACK_SPEEDS.size()))
    ASSERT_REPORT("CDlgPlaybackPane::OnCbnSelchangeFastPlay: no selection %d", nIndex);
  m_nSpeedIndex = nIndex;
  m_msCmd.SendPlaySpeed(Camera().dwDVIPID, PLAYBACK_SPEEDS[static_cast<size_t>(nIndex)].byValue);
  // Switching to or from frame by frame swaps Pause or Resume for Next-frame.
  ShowPlayButtons(true);
  Changed();
}

void CPlaybackModel::ChooseDate(int nIndex) {
  if (!m_bEnabled || Guarded() || nIndex < 0 || nIndex >= static_cast<int>(m_dates.size())) return;
  // The strips are not cleared here. OnHours clears them when the hours of this date arrive, and
  // the stream starts at the date's beginning.
  SelectDate(nIndex);
  const uint32_t dwDate = m_dates[static_cast<size_t>(nIndex)];
  m_msCmd.SendGetRecHour(Camera().dwDVIPID, dwDate);
  PlayFromTime(ToRecordTime(RecordDateTimeOf(dwDate)));
  Changed();
}

void CPlaybackModel::ClickHour(int nHour) {
  // Clicking the selected hour again does nothing. Without a current date the hour is still
  // selected, but no request or stream follows.
  if (!m_bEnabled || Guarded() || nHour < 0 || nHour >= HOURS_PER_DAY || nHour == m_nHour) return;
  m_nHour = nHour;
  ClearMinutes();
  m_nSlider = 0;
  if (m_llCurrentDate >= 0) {
    const auto dwDate = static_cast<uint32_t>(m_llCurrentDate);
    m_msCmd.SendGetRecMinute(Camera().dwDVIPID, dwDate, static_cast<uint32_t>(nHour));
    PlayFromTime(ToRecordTime(RecordDateTimeOf(dwDate, nHour)));
  }
  Changed();
}

void CPlaybackModel::ClickMinute(int nMinute) {
  if (!m_bEnabled || Guarded() || nMinute < 0 || nMinute >= MINUTES_PER_HOUR || nMinute == m_nMinute) return;
  m_nMinute = nMinute;
  m_nSlider = 0;
  // A new minute plays from its second 0.
  if (m_llCurrentDate >= 0 && m_nHour != NO_SELECTION) PlayFromSelection(0);
  Changed();
}

void CPlaybackModel::MoveSlider(int nSecond) {
  // Only seconds 0 to 59 are accepted.
  if (!m_bEnabled || Guarded() || nSecond < 0 || nSecond >= 60) return;
  m_nSlider = nSecond;
  PlayFromSelection(nSecond);
  Changed();
}

void CPlaybackModel::PreviousMinute() {
  if (!m_bEnabled || Guarded() || m_llCurrentDate < 0 || m_nHour == NO_SELECTION || m_nMinute == NO_SELECTION)
    return;
  // The selection itself is left alone. The strips move with the positions of the new stream.
  const uint32_t dwMinute =
      ToRecordTime(RecordDateTimeOf(static_cast<uint32_t>(m_llCurrentDate), m_nHour, m_nMinute));
  PlayFromTime(dwMinute - 60);
}

void CPlaybackModel::NextMinute() {
  if (!m_bEnabled || Guarded() || m_llCurrentDate < 0 || m_nHour == NO_SELECTION || m_nMinute == NO_SELECTION)
    return;
  const uint32_t dwMinute =
      ToRecordTime(RecordDateTimeOf(static_cast<uint32_t>(m_llCurrentDate), m_nHour, m_nMinute));
  PlayFromTime(dwMinute + 60);
}

void CPlaybackModel::PlayFrom(uint32_t dwRecordTime) {
  if (!m_bEnabled || Guarded()) return;
  PlayFromTime(dwRecordTime);
}

// --- helpers -----------------------------------------------------------------------------------

const DeviceInfo& CPlaybackModel::Camera() const {
  const DeviceInfo* pCamera = m_devices.GetSelectedDevice();
  // Callers act on the selected camera, so a missing one is reported as an assertion.
  if (pCamera == nullptr) ASSERT_REPORT("CDlgPlaybackPane: no selected camera");
  return *pCamera;
}

bool CPlaybackModel::IsSelectedCamera(uint32_t dwDVIPID) const {
  const DeviceInfo* pCamera = m_devices.GetSelectedDevice();
  return pCamera != nullptr && pCamera->dwDVIPID == dwDVIPID;
}

void CPlaybackModel::ShowPlayButtons(bool bPlaying) {
  // Exactly one button is shown. Play shows when not playing, Next-frame when playing frame by
  // frame, and otherwise Resume or Pause as the pause flag says.
  const bool bByFrame =
      m_nSpeedIndex != NO_SELECTION &&
      PLAYBACK_SPEEDS[static_cast<size_t>(m_nSpeedIndex)].byValue == PLAYBACK_SPEED_BY_FRAME;
  m_shown[ButtonIndex(PlaybackButton::Play)] = !bPlaying;
  m_shown[ButtonIndex(PlaybackButton::Resume)] = bPlaying && !bByFrame && m_bPaused;
  m_shown[ButtonIndex(PlaybackButton::Pause)] = bPlaying && !bByFrame && !m_bPaused;
  m_shown[ButtonIndex(PlaybackButton::NextFrame)] = bPlaying && bByFrame;
}

void CPlaybackModel::Reset() {
  m_bPaused = false;
  // m_bEnabled is kept. With no speed selected, PlayFromTime falls back to speed value 1.
  m_nSpeedIndex = NO_SELECTION;
  ShowPlayButtons(false);
  m_dates.clear();
  m_nDateIndex = NO_SELECTION;
  m_llCurrentDate = -1;
  ClearHours();
  ClearMinutes();
  m_nSlider = 0;
}

void CPlaybackModel::Stop() {
  // The camera is read before Reset so the stop requests still reach it.
  const DeviceInfo& camera = Camera();
  Reset();
  m_msCmd.SendPlayAudio(camera.dwDVIPID, false);
  m_msCmd.SendStopRecordStream(camera.dwDVIPID);
}

void CPlaybackModel::PlayFromTime(uint32_t dwRecordTime) {
  const uint8_t bySpeed =
      m_nSpeedIndex == NO_SELECTION ? 1 : PLAYBACK_SPEEDS[static_cast<size_t>(m_nSpeedIndex)].byValue;
  // The stream runs from dwRecordTime to the end of the recordings.
  m_msCmd.SendStartRecordStream(Camera().dwDVIPID, 2, bySpeed, dwRecordTime, RECORD_TIME_PLAY_TO_END);
}

void CPlaybackModel::PlayFromSelection(int nSecond) {
  // Does nothing unless a date, an hour and a minute are all selected.
  if (m_llCurrentDate < 0 || m_nHour == NO_SELECTION || m_nMinute == NO_SELECTION) return;
  PlayFromTime(
      ToRecordTime(RecordDateTimeOf(static_cast<uint32_t>(m_llCurrentDate), m_nHour, m_nMinute, nSecond)));
}

void CPlaybackModel::ClearHours() {
  m_hours.fill(RecordMark::Empty);
  m_nHour = NO_SELECTION;
}

void CPlaybackModel::ClearMinutes() {
  m_minutes.fill(RecordMark::Empty);
  m_nMinute = NO_SELECTION;
}

void CPlaybackModel::SelectDate(int nIndex) {
  m_nDateIndex = nIndex;
  // There is no bounds check here. ChooseDate checks the index and OnPosition passes an index from
  // its own loop over m_dates.
  m_llCurrentDate = m_dates[static_cast<size_t>(nIndex)];
}

void CPlaybackModel::Changed() const {
  if (m_fnObserver) m_fnObserver(PlaybackChange::State);
}
