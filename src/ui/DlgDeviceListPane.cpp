/*
 * Holds the live-view and playback camera lists on top of each other at the same spot and shows
 * one of them at a time, switching on the mode notifications. The playback list starts hidden, so
 * the pane opens in live mode.
 */
#include "ui/DlgDeviceListPane.h"

#include "device/NotifyManager.h"
#include "ui/DlgPlaybackCamList.h"
#include "ui/DlgRealplayCamList.h"

CDlgDeviceListPane::CDlgDeviceListPane(IDeviceManager& devices, CNotifyManager& notify,
                                       const IDownloadRecordManager* pDownloads, QWidget* pParent)
    : CDlgBasic(pParent, Kind::ChildPane), m_notify(notify) {
  SetBackground(CDlgDeviceListBase::BACKGROUND);
  m_pRealplay = new CDlgRealplayCamList(devices, notify, this);
  m_pPlayback = new CDlgPlaybackCamList(devices, notify, pDownloads, this);
  m_pRealplay->move(0, 0);
  m_pPlayback->move(0, 0);
  m_pPlayback->hide();
  m_notify.RegisterNotify(DWORD_NOTIFYID_MODE_REALTIME, this);
  m_notify.RegisterNotify(DWORD_NOTIFYID_MODE_PLAYBACK, this);
}

CDlgDeviceListPane::~CDlgDeviceListPane() {
  m_notify.RemoveNotify(DWORD_NOTIFYID_MODE_REALTIME, this);
  m_notify.RemoveNotify(DWORD_NOTIFYID_MODE_PLAYBACK, this);
}

void CDlgDeviceListPane::NotifySink(uint32_t dwNotifyID, void*) {
  // Only the two mode ids are registered, so any id other than realtime means playback.
  const bool bLive = dwNotifyID == DWORD_NOTIFYID_MODE_REALTIME;
  m_pRealplay->setVisible(bLive);
  m_pPlayback->setVisible(!bLive);
}
