/*
 * Builds a row of six skin buttons under the video and keeps their pictures, tooltips and checked
 * states in step with the selected camera through notifications. Selecting a camera shows the
 * buttons (only Snapshot in playback), cancelling hides them all, and a language change rewrites
 * the tooltips from the m_bListenShown and m_bSdShown flags kept by the Show*State methods. Clicks
 * act on the selected camera through CEngCmd::Instance() or through the std::function hooks set
 * from outside.
 */
#include "ui/main/DlgShortcutKeyPane.h"

#include "device/CameraShortcuts.h"
#include "device/IDeviceManager.h"
#include "device/NotifyManager.h"
#include "lang/TextIds.h"
#include "log/DebugLog.h"
#include "protocol/EngCmd.h"
#include "ui/UiText.h"
#include "ui/main/DlgShortcutKeyCamMicSet.h"
#include "ui/main/DlgShortcutKeySnapshot.h"

namespace {
constexpr int SHORTCUT_BACKGROUND = 451;
constexpr int BUTTON_Y = 2;
// Buttons sit 40 px apart; both tables are indexed by the Button enum, so their order must follow
// it.
constexpr int kButtonX[CDlgShortcutKeyPane::BUTTON_COUNT] = {5, 45, 85, 125, 165, 205};
constexpr int kButtonIds[CDlgShortcutKeyPane::BUTTON_COUNT] = {1051, 1165, 1166, 1482, 1490, 1491};
constexpr const char* SNAPSHOT_FILE = "snapshot.png";
}  // namespace

CDlgShortcutKeyPane::CDlgShortcutKeyPane(QWidget* pParent, IDeviceManager& devices, CNotifyManager& notify)
    : CDlgBasic(pParent, Kind::ChildPane), m_devices(devices), m_notify(notify) {
  SetBackground(SHORTCUT_BACKGROUND);
  for (int i = 0; i < BUTTON_COUNT; ++i) {
    m_buttons[i] = new CSkinButton(this, kButtonIds[i]);
    m_buttons[i]->move(kButtonX[i], BUTTON_Y);
    m_buttons[i]->hide();
  }
  m_buttons[BTN_SNAPSHOT]->SetImage("PictureSkin\\Btn_Snapshot.jpg", 3, 0);
  m_buttons[BTN_CAM_MIC]->SetImage("PictureSkin\\Btn_CamMicSet.jpg", 3, 0);
  m_buttons[BTN_STREAM_HEALTH]->SetImage("PictureSkin\\Btn_StreamHealth.jpg", 3, 0);
  // Checkable buttons flip their checked state on a click before clicked or toggled is emitted.
  m_buttons[BTN_STREAM_HEALTH]->setCheckable(true);
  m_buttons[BTN_TALK]->setCheckable(true);
  // These set the pictures and the two flags that UpdateChildWindowLanguage reads, so they run
  // before it.
  ShowListenState(false);
  ShowSdState(false);
  ShowTalkState(false);
  UpdateChildWindowLanguage();
  connect(m_buttons[BTN_SNAPSHOT], &QAbstractButton::clicked, this, [this] { OnBtnSnapshot(); });
  connect(m_buttons[BTN_PC_SPEAKER], &QAbstractButton::clicked, this, [this] { OnBtnPcSpeaker(); });
  connect(m_buttons[BTN_CAM_MIC], &QAbstractButton::clicked, this, [this] { OnBtnCamMic(); });
  connect(m_buttons[BTN_SD_RECORD], &QAbstractButton::clicked, this, [this] { OnBtnSdRecord(); });
  connect(m_buttons[BTN_TALK], &QAbstractButton::clicked, this, [this] { OnBtnTalk(); });
  // Toggled rather than clicked, so any change of the checked state, also from code, reaches the
  // overlay switch.
  connect(m_buttons[BTN_STREAM_HEALTH], &QAbstractButton::toggled, this, [this](bool bOn) {
    if (m_fnShowHealth) m_fnShowHealth(bOn);
  });
  // The destructor removes the same kNotifyIds list, so an ID added there is both registered and
  // removed.
  for (uint32_t dwId : kNotifyIds) m_notify.RegisterNotify(dwId, this);
}

CDlgShortcutKeyPane::~CDlgShortcutKeyPane() {
  for (uint32_t dwId : kNotifyIds) m_notify.RemoveNotify(dwId, this);
}

void CDlgShortcutKeyPane::NotifySink(uint32_t dwNotifyID, void*) {
  switch (dwNotifyID) {
    case DWORD_NOTIFYID_CAMERA_SELECT_REALTIME:
      return UpdateChildWindowValue(false);
    case DWORD_NOTIFYID_CAMERA_SELECT_PLAYBACK:
      return UpdateChildWindowValue(true);
    case DWORD_NOTIFYID_CAMERA_CANCEL_SELECT_REALTIME:
    case DWORD_NOTIFYID_CAMERA_CANCEL_SELECT_PLAYBACK:
      return ClearChildWindowValue();
    case DWORD_NOTIFYID_LANGUAGE_CHANGED:
      return UpdateChildWindowLanguage();
    // The talk button follows the camera's bSpeakToCam flag; with no selected camera it shows not
    // talking.
    case DWORD_NOTIFYID_SPEAK_TO_CAMERA: {
      const DeviceInfo* pDevice = m_devices.GetSelectedDevice();
      return ShowTalkState(pDevice != nullptr && pDevice->bSpeakToCam != 0);
    }
    case DWORD_NOTIFYID_CAMERA_SD_RECORD:
      // Recording is shown only when GetSdRecordingState returns 1.
      ShowSdState(GetSdRecordingState() == 1);
      m_devices.ReSearchDevices();
      return;
    default:
      VLOG(0, "CDlgShortcutKeyPane::NotifySink: unexpected notification %u", dwNotifyID);
  }
}

// In playback only the snapshot button stays.
void CDlgShortcutKeyPane::UpdateChildWindowValue(bool bPlayback) {
  DeviceInfo* pDevice = m_devices.GetSelectedDevice();
  if (pDevice == nullptr) {
    VLOG(0, "CDlgShortcutKeyPane::UpdateChildWindowValue: no selected camera");
    return;
  }
  ShowSdState(IsSdRecording(*pDevice));
  m_buttons[BTN_SNAPSHOT]->show();
  // In live mode the five other buttons show; in playback they hide.
  for (Button enButton : {BTN_PC_SPEAKER, BTN_CAM_MIC, BTN_SD_RECORD, BTN_STREAM_HEALTH, BTN_TALK})
    m_buttons[enButton]->setVisible(!bPlayback);
  ShowTalkState(pDevice->bSpeakToCam != 0);
  // The stored listen choice is applied to the newly selected camera before it is drawn.
  SetListenFromCam(CEngCmd::Instance(), m_notify, *pDevice, pDevice->bListenFromCam != 0);
  ShowListenState(pDevice->bListenFromCam != 0);
  // A camera already talking is announced again, so every sink of that notification, this pane
  // included, catches up.
  if (pDevice->bSpeakToCam) m_notify.Notify(DWORD_NOTIFYID_SPEAK_TO_CAMERA, nullptr);
}

void CDlgShortcutKeyPane::ClearChildWindowValue() {
  for (CSkinButton* pButton : m_buttons) pButton->hide();
}

void CDlgShortcutKeyPane::UpdateChildWindowLanguage() {
  m_buttons[BTN_SNAPSHOT]->SetTooltip(UiText(IDS_BTN_SNAP));
  m_buttons[BTN_PC_SPEAKER]->SetTooltip(UiText(m_bListenShown ? IDS_BTN_PCSPEAKOPEN : IDS_BTN_PCSPEAKCLOSE));
  m_buttons[BTN_CAM_MIC]->SetTooltip(UiText(IDS_CAMERA_MICROPHONE_SET));
  m_buttons[BTN_SD_RECORD]->SetTooltip(UiText(m_bSdShown ? IDS_BTN_SD_REC_STOP : IDS_BTN_SD_REC_START));
  m_buttons[BTN_STREAM_HEALTH]->SetTooltip(UiText(IDS_BTN_STREAM_HEALTH));
  // The talk tooltip depends on the state, so it is rewritten through ShowTalkState from the
  // checked state.
  ShowTalkState(m_buttons[BTN_TALK]->isChecked());
}

// The button shows what a click does next: start talking, or stop.
void CDlgShortcutKeyPane::ShowTalkState(bool bTalking) {
  m_buttons[BTN_TALK]->setChecked(bTalking);
  m_buttons[BTN_TALK]->SetImage(bTalking ? "PictureSkin\\Btn_TalkStop.jpg" : "PictureSkin\\Btn_TalkStart.jpg",
                                3, 0);
  m_buttons[BTN_TALK]->SetTooltip(UiText(bTalking ? IDS_BTN_TALK_STOP : IDS_BTN_TALK_START));
}

void CDlgShortcutKeyPane::OnBtnTalk() {
  const DeviceInfo* pDevice = m_devices.GetSelectedDevice();
  // The wanted state is the opposite of the camera's bSpeakToCam, not of the button, which the
  // click already flipped. With no switch set, or when it returns false, the button goes back to
  // the camera's state.
  const bool bTalking = pDevice != nullptr && pDevice->bSpeakToCam != 0;
  if (!m_fnSwitchTalk || !m_fnSwitchTalk(!bTalking)) ShowTalkState(bTalking);
}

void CDlgShortcutKeyPane::ShowListenState(bool bListen) {
  m_bListenShown = bListen;
  m_buttons[BTN_PC_SPEAKER]->SetImage(
      bListen ? "PictureSkin\\Btn_PCSpeakOpen.jpg" : "PictureSkin\\Btn_PCSpeakClose.jpg", 3, 0);
  m_buttons[BTN_PC_SPEAKER]->SetTooltip(UiText(bListen ? IDS_BTN_PCSPEAKOPEN : IDS_BTN_PCSPEAKCLOSE));
}

// The Stop picture has a single frame: it looks the same hovered and pressed.
void CDlgShortcutKeyPane::ShowSdState(bool bRecording) {
  m_bSdShown = bRecording;
  if (bRecording)
    m_buttons[BTN_SD_RECORD]->SetImage("PictureSkin\\Btn_StopSdRec.jpg", 1, 0);
  else
    m_buttons[BTN_SD_RECORD]->SetImage("PictureSkin\\Btn_StartSdRec.jpg", 2, 0);
  m_buttons[BTN_SD_RECORD]->SetTooltip(UiText(bRecording ? IDS_BTN_SD_REC_STOP : IDS_BTN_SD_REC_START));
}

void CDlgShortcutKeyPane::OnBtnPcSpeaker() {
  DeviceInfo* pDevice = m_devices.GetSelectedDevice();
  if (pDevice == nullptr) return;
  SetListenFromCam(CEngCmd::Instance(), m_notify, *pDevice, pDevice->bListenFromCam == 0);
  // Draws the flag as it stands after the call, not the value asked for.
  ShowListenState(pDevice->bListenFromCam != 0);
}

void CDlgShortcutKeyPane::OnBtnSdRecord() {
  DeviceInfo* pDevice = m_devices.GetSelectedDevice();
  if (pDevice == nullptr) return;
  // Recording is shown only when SwitchSdRecording returns 1.
  ShowSdState(SwitchSdRecording(CEngCmd::Instance(), m_devices, *pDevice) == 1);
}

void CDlgShortcutKeyPane::OnBtnCamMic() {
  DeviceInfo* pDevice = m_devices.GetSelectedDevice();
  if (pDevice == nullptr) return;
  CDlgShortcutKeyCamMicSet dialog(this, m_devices, m_notify, CEngCmd::Instance());
  RunDialog(dialog);
}

// The picture goes to a private file of this run; the dialog shows it and can save it.
void CDlgShortcutKeyPane::OnBtnSnapshot() {
  // Without a temporary folder the path is empty, no picture is taken and the dialog opens with
  // nothing to show.
  const QString szPath = m_snapshotDir.isValid() ? m_snapshotDir.filePath(SNAPSHOT_FILE) : QString();
  // The taker is called only with a path; its false, like a missing taker, passes an empty path to
  // the dialog.
  const bool bTaken = !szPath.isEmpty() && m_fnSnapshot && m_fnSnapshot(szPath);
  VLOG(3, "CDlgShortcutKeyPane::OnBtnSnapshot: taken:%d", bTaken ? 1 : 0);
  CDlgShortcutKeySnapshot dialog(this, m_devices, bTaken ? szPath : QString());
  RunDialog(dialog);
}

int CDlgShortcutKeyPane::RunDialog(QDialog& dialog) {
  return m_fnRunDialog ? m_fnRunDialog(dialog) : dialog.exec();
}
