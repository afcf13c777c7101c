#pragma once
// The left column of the main window: the live-view list in live mode, the playback list in
// playback mode.
#include "device/NotifyIds.h"
#include "ui/skin/DlgBasic.h"

class CNotifyManager;
class CDlgRealplayCamList;
class CDlgPlaybackCamList;
class IDeviceManager;
class IDownloadRecordManager;

class CDlgDeviceListPane final : public CDlgBasic, private INotifySink {
  Q_OBJECT
 public:
  CDlgDeviceListPane(IDeviceManager& devices, CNotifyManager& notify,
                     const IDownloadRecordManager* pDownloads, QWidget* pParent = nullptr);
  ~CDlgDeviceListPane() override;

  CDlgRealplayCamList* RealplayList() const { return m_pRealplay; }
  CDlgPlaybackCamList* PlaybackList() const { return m_pPlayback; }

 private:
  void NotifySink(uint32_t dwNotifyID, void* pData) override;

  CNotifyManager& m_notify;
  CDlgRealplayCamList* m_pRealplay = nullptr;
  CDlgPlaybackCamList* m_pPlayback = nullptr;
};
