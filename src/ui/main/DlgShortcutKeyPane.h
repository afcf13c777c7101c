#pragma once
// The shortcut buttons under the video: snapshot, PC speaker, camera microphone volume, SD-card
// recording, a switch for the stream-health overlay of the video pane, and talking to the camera
// (a toggle; holding T in the video pane talks while it is held).
#include <QTemporaryDir>
#include <array>
#include <functional>

#include "device/NotifyIds.h"
#include "ui/skin/DlgBasic.h"
#include "ui/skin/SkinButton.h"

class IDeviceManager;
class CNotifyManager;

class CDlgShortcutKeyPane final : public CDlgBasic, private INotifySink {
 public:
  CDlgShortcutKeyPane(QWidget* pParent, IDeviceManager& devices, CNotifyManager& notify);
  ~CDlgShortcutKeyPane() override;

  enum Button {
    BTN_SNAPSHOT,
    BTN_PC_SPEAKER,
    BTN_CAM_MIC,
    BTN_SD_RECORD,
    BTN_STREAM_HEALTH,
    BTN_TALK,
    BUTTON_COUNT
  };
  CSkinButton& ButtonAt(Button enButton) { return *m_buttons[enButton]; }

  // The video pane's picture as a PNG file at the path; false when there is none.
  void SetSnapshotTaker(std::function<bool(const QString& szPath)> fnTake) {
    m_fnSnapshot = std::move(fnTake);
  }
  // Shows or hides the video pane's stream-health overlay.
  void SetHealthOverlaySwitch(std::function<void(bool bVisible)> fnShow) {
    m_fnShowHealth = std::move(fnShow);
  }
  // Switches talking to the selected camera on or off; false when no camera is selected.
  void SetTalkSwitch(std::function<bool(bool bOn)> fnSwitch) { m_fnSwitchTalk = std::move(fnSwitch); }
  // Runs a modal dialog; tests replace it.
  void SetDialogRunner(std::function<int(QDialog&)> fnRun) { m_fnRunDialog = std::move(fnRun); }

  void OnBtnSnapshot();
  void OnBtnPcSpeaker();
  void OnBtnCamMic();
  void OnBtnSdRecord();
  void OnBtnTalk();

  static constexpr uint32_t kNotifyIds[] = {
      DWORD_NOTIFYID_CAMERA_SELECT_REALTIME, DWORD_NOTIFYID_CAMERA_CANCEL_SELECT_REALTIME,
      DWORD_NOTIFYID_CAMERA_SELECT_PLAYBACK, DWORD_NOTIFYID_CAMERA_CANCEL_SELECT_PLAYBACK,
      DWORD_NOTIFYID_LANGUAGE_CHANGED,       DWORD_NOTIFYID_CAMERA_SD_RECORD,
      DWORD_NOTIFYID_SPEAK_TO_CAMERA,
  };

 private:
  void NotifySink(uint32_t dwNotifyID, void* pData) override;
  void UpdateChildWindowValue(bool bPlayback);
  void ClearChildWindowValue();
  void UpdateChildWindowLanguage();
  void ShowListenState(bool bListen);
  void ShowSdState(bool bRecording);
  void ShowTalkState(bool bTalking);
  int RunDialog(QDialog& dialog);

  IDeviceManager& m_devices;
  CNotifyManager& m_notify;
  std::array<CSkinButton*, BUTTON_COUNT> m_buttons{};
  bool m_bListenShown = false;
  bool m_bSdShown = false;
  QTemporaryDir m_snapshotDir;  // private to this run
  std::function<bool(const QString&)> m_fnSnapshot;
  std::function<void(bool)> m_fnShowHealth;
  std::function<bool(bool)> m_fnSwitchTalk;
  std::function<int(QDialog&)> m_fnRunDialog;
};
