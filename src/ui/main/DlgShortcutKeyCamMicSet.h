#pragma once
// The camera microphone volume dialog: the slider sends each new volume to the camera; OK keeps it,
// Close and Cancel send the settings the camera had when the dialog opened.
#include "device/MicrophoneInfo.h"
#include "device/NotifyIds.h"
#include "ui/skin/DlgBasic.h"
#include "ui/skin/SkinSlider.h"

class IDeviceManager;
class CNotifyManager;
class CEngCmd;

class CDlgShortcutKeyCamMicSet final : public CDlgBasic, private INotifySink {
 public:
  CDlgShortcutKeyCamMicSet(QWidget* pParent, IDeviceManager& devices, CNotifyManager& notify,
                           CEngCmd& engCmd);
  ~CDlgShortcutKeyCamMicSet() override;

  CSkinSlider& Slider() { return *m_pSlider; }
  void OnValueChanged(int nValue);
  void reject() override;

 private:
  void NotifySink(uint32_t dwNotifyID, void* pData) override;

  IDeviceManager& m_devices;
  CNotifyManager& m_notify;
  CEngCmd& m_engCmd;
  MicrophoneInfo m_stSaved;  // the camera's settings when the dialog opened
  CSkinSlider* m_pSlider;
};
