#pragma once
// The playback pane under the video: the view of the playback model. The speed and date lists, the
// Play, Resume, Pause and Next-frame buttons sharing one place, the hour and minute strips, the
// previous and next minute buttons and the seconds slider show the model's state and hand the
// user's choices to it; the slider sends its second when the user lets go. The "Completed" balloon
// shows at the Play button when the camera ends the record stream.
#include <array>
#include <vector>

#include "device/NotifyIds.h"
#include "record/PlaybackModel.h"
#include "ui/skin/DlgBasic.h"
#include "ui/skin/SkinButton.h"
#include "ui/skin/SkinCellStrip.h"
#include "ui/skin/SkinComboBox.h"
#include "ui/skin/SkinLabel.h"
#include "ui/skin/SkinSlider.h"

class CNotifyManager;

class CDlgPlaybackPane final : public CDlgBasic, private INotifySink {
 public:
  CDlgPlaybackPane(QWidget* pParent, CPlaybackModel& model, CNotifyManager& notify);
  ~CDlgPlaybackPane() override;

  CSkinComboBox& SpeedList() { return *m_pSpeed; }
  CSkinComboBox& DateList() { return *m_pDate; }
  CSkinButton& Button(PlaybackButton enButton) { return *m_buttons[static_cast<size_t>(enButton)]; }
  CSkinCellStrip& HourStrip() { return *m_pHours; }
  CSkinCellStrip& MinuteStrip() { return *m_pMinutes; }
  CSkinButton& PreviousMinuteButton() { return *m_pPreviousMinute; }
  CSkinButton& NextMinuteButton() { return *m_pNextMinute; }
  CSkinSlider& Slider() { return *m_pSlider; }

  // Draws the model's state.
  void Refresh();

 private:
  void NotifySink(uint32_t dwNotifyID, void* pData) override;
  void CreateControls();
  void Connect();
  void SetTexts();
  void FillSpeedList();
  void ShowButtons();
  void ShowDates();
  void OnModelChange(PlaybackChange enChange);
  // Runs one of the model's actions and draws the state it leaves, also when the model ignored it
  // (the lists and strips show the model's choice, not the user's).
  template <typename Action>
  void Act(Action action);

  CPlaybackModel& m_model;
  CNotifyManager& m_notify;
  std::vector<CSkinLabel*> m_labels;
  CSkinComboBox* m_pSpeed = nullptr;
  CSkinComboBox* m_pDate = nullptr;
  std::array<CSkinButton*, 4> m_buttons{};
  CSkinCellStrip* m_pHours = nullptr;
  CSkinCellStrip* m_pMinutes = nullptr;
  CSkinButton* m_pPreviousMinute = nullptr;
  CSkinButton* m_pNextMinute = nullptr;
  CSkinSlider* m_pSlider = nullptr;
  std::vector<uint32_t> m_shownDates;  // the date list's items
};
