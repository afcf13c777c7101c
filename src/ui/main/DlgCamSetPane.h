#pragma once
// The camera-setting pane below the device list: its tab buttons and the page of the current tab
// for the camera watched live. This version has the PTZ page; the tabs of the pages it does not have
// are left out, so that no tab shows an empty page.
#include <functional>

#include "device/CamSetPages.h"
#include "device/NotifyIds.h"
#include "ui/skin/DlgBasic.h"
#include "ui/skin/SkinButton.h"

class IDeviceManager;
class CNotifyManager;
class CEngCmd;
class CDlgCamSetPTZ;
class QDialog;

class CDlgCamSetPane final : public CDlgBasic, private INotifySink {
 public:
  CDlgCamSetPane(QWidget* pParent, IDeviceManager& devices, CNotifyManager& notify, CEngCmd& engCmd);
  ~CDlgCamSetPane() override;

  void SetDialogRunner(std::function<int(QDialog&)> fnRun);
  CSkinButton& PtzTab() { return *m_pPtzTab; }
  CDlgCamSetPTZ& PtzPage() { return *m_pPtz; }
  // Shows the tabs and the page the selection calls for.
  void UpdateView();

  static constexpr uint32_t kNotifyIds[] = {DWORD_NOTIFYID_MODE_REALTIME,
                                            DWORD_NOTIFYID_MODE_PLAYBACK,
                                            DWORD_NOTIFYID_LANGUAGE_CHANGED,
                                            DWORD_NOTIFYID_CAMERA_SELECT_REALTIME,
                                            DWORD_NOTIFYID_CAMERA_CANCEL_SELECT_REALTIME,
                                            DWORD_NOTIFYID_CAMERA_SELECT_PLAYBACK,
                                            DWORD_NOTIFYID_CAMERA_CANCEL_SELECT_PLAYBACK};

 private:
  void NotifySink(uint32_t dwNotifyID, void* pData) override;
  void SetTexts();
  void Show(const CamSetView& view);

  IDeviceManager& m_devices;
  CNotifyManager& m_notify;
  CamSetTab m_enTab = CAMSET_TAB_PTZ;
  CSkinButton* m_pPtzTab = nullptr;
  CDlgCamSetPTZ* m_pPtz = nullptr;
};
