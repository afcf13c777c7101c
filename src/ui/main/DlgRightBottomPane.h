#pragma once
// The pane below the video: the camera information in live mode, the playback pane in playback mode
// (a stand-in without a playback model).
#include "device/NotifyIds.h"
#include "ui/skin/DlgBasic.h"

class IDeviceManager;
class CNotifyManager;
class CDlgCamInfoPane;
class CPlaybackModel;

class CDlgRightBottomPane final : public CDlgBasic, private INotifySink {
 public:
  CDlgRightBottomPane(QWidget* pParent, IDeviceManager& devices, CNotifyManager& notify,
                      CPlaybackModel* pPlayback);
  ~CDlgRightBottomPane() override;

  CDlgCamInfoPane& CamInfoPane() { return *m_pCamInfo; }
  QWidget& PlaybackPane() { return *m_pPlayback; }

 private:
  void NotifySink(uint32_t dwNotifyID, void* pData) override;

  CNotifyManager& m_notify;
  CPlaybackModel* m_pPlaybackModel;
  CDlgCamInfoPane* m_pCamInfo;
  QWidget* m_pPlayback;
};
