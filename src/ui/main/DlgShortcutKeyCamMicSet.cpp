/*
 * Opens a dialog with one slider for the selected camera's microphone volume, from 0 to
 * MICROPHONE_VOLUME_MAX. Each slider change goes to the camera at once. The microphone record read
 * at opening is kept so that reject can send it back, while a cancelled realtime selection closes
 * the dialog without sending anything.
 */
#include "ui/main/DlgShortcutKeyCamMicSet.h"

#include "device/CameraShortcuts.h"
#include "device/IDeviceManager.h"
#include "device/NotifyManager.h"
#include "lang/TextIds.h"
#include "ui/main/DialogFrame.h"

namespace {
constexpr int IDC_MICROPHONE_SLIDER = 1114;
}  // namespace
#include "ui/UiText.h"

CDlgShortcutKeyCamMicSet::CDlgShortcutKeyCamMicSet(QWidget* pParent, IDeviceManager& devices,
                                                   CNotifyManager& notify, CEngCmd& engCmd)
    : CDlgBasic(pParent, Kind::Dialog),
      m_devices(devices),
      m_notify(notify),
      m_engCmd(engCmd),
      m_pSlider(new CSkinSlider(this, IDC_MICROPHONE_SLIDER)) {
  const DialogFrame frame = MakeDialogFrame(*this, IDS_CAMERA_MICROPHONE_SET, /*bCloseButton=*/true);
  SetBackgroundFile("PictureSkin\\Dlg_CameraMicSet.jpg");
  CSkinLabel* pLabel = MakeLabel(*this, {35, 114, 90, 35});
  pLabel->SetBuddy(m_pSlider);
  pLabel->SetText(GetText(IDS_ST_MICROPHONE));
  SetFirstFocus(m_pSlider);
  auto* pPlaceholder = new QWidget(this);
  pPlaceholder->setGeometry(136, 114, 151, 18);
  m_pSlider->Attach(pPlaceholder, 0, MICROPHONE_VOLUME_MAX);
  m_pSlider->SetImages("PictureSkin\\Slide.jpg");
  // With no selected camera the slider is not positioned and nothing is read to send back.
  if (const DeviceInfo* pDevice = m_devices.GetSelectedDevice()) {
    m_stSaved = pDevice->stMicrophoneInfo;
    m_pSlider->SetPos(m_stSaved.bVolMicrophone);
  }
  connect(m_pSlider, &CSkinSlider::ValueChanged, this, [this](int, int nPos) { OnValueChanged(nPos); });
  // OK only accepts: the volumes were already sent while sliding.
  connect(frame.pOk, &QAbstractButton::clicked, this, &QDialog::accept);
  m_notify.RegisterNotify(DWORD_NOTIFYID_CAMERA_CANCEL_SELECT_REALTIME, this);
}

CDlgShortcutKeyCamMicSet::~CDlgShortcutKeyCamMicSet() {
  m_notify.RemoveNotify(DWORD_NOTIFYID_CAMERA_CANCEL_SELECT_REALTIME, this);
}

void CDlgShortcutKeyCamMicSet::OnValueChanged(int nValue) {
  // A change with no selected camera is dropped.
  if (DeviceInfo* pDevice = m_devices.GetSelectedDevice())
    SetMicrophoneVolume(m_engCmd, *pDevice, static_cast<uint8_t>(nValue));
}

// The camera gets back what it had when the dialog opened.
void CDlgShortcutKeyCamMicSet::reject() {
  // The whole microphone record goes back, not only the volume; with no selected camera the dialog
  // just closes.
  if (DeviceInfo* pDevice = m_devices.GetSelectedDevice()) {
    pDevice->stMicrophoneInfo = m_stSaved;
    SendMicrophoneSettings(m_engCmd, *pDevice);
  }
  CDlgBasic::reject();
}

// The selection ended: nothing is left to set.
void CDlgShortcutKeyCamMicSet::NotifySink(uint32_t, void*) { CDlgBasic::reject(); }
