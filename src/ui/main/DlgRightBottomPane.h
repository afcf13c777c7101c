#pragma once
// The pane below the video: the camera information in live mode, the playback pane in playback mode.
#include "device/NotifyIds.h"
#include "ui/skin/DlgBasic.h"

class IDeviceManager;
class CNotifyManager;
class CDlgCamInfoPane;

class CDlgRightBottomPane final : public CDlgBasic, private INotifySink {
 public:
  CDlgRightBottomPane(QWidget* pParent, IDeviceManager& devices, CNotifyManager& notify);
  ~CDlgRightBottomPane() override;

  CDlgCamInfoPane& CamInfoPane() { return *m_pCamInfo; }
  QWidget& PlaybackPane() { return *m_pPlayback; }

 private:
  void NotifySink(uint32_t dwNotifyID, void* pData) override;

  CNotifyManager& m_notify;
  CDlgCamInfoPane* m_pCamInfo;
  QWidget* m_pPlayback;
};
