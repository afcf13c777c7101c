/*
 * Keeps one of two overlapping children visible below the video and switches them on the mode
 * notifications: the CDlgCamInfoPane in live mode, and in playback mode either a CDlgPlaybackPane
 * or, when no playback model was given, a CDlgNotReadyPane of PANE_SIZE. Each mode change also
 * tells the playback model whether its pane is shown.
 */
#include "ui/main/DlgRightBottomPane.h"

#include "device/NotifyManager.h"
#include "log/DebugLog.h"
#include "ui/main/DlgCamInfoPane.h"
#include "ui/main/DlgNotReady.h"
#include "ui/main/DlgPlaybackPane.h"

namespace {
constexpr int RIGHT_BOTTOM_BACKGROUND = 452;
constexpr QSize PANE_SIZE(728, 113);
}  // namespace

CDlgRightBottomPane::CDlgRightBottomPane(QWidget* pParent, IDeviceManager& devices, CNotifyManager& notify,
                                         CPlaybackModel* pPlayback)
    : CDlgBasic(pParent, Kind::ChildPane),
      m_notify(notify),
      m_pPlaybackModel(pPlayback),
      m_pCamInfo(new CDlgCamInfoPane(this, devices, notify)),
      m_pPlayback(pPlayback ? static_cast<QWidget*>(new CDlgPlaybackPane(this, *pPlayback, notify))
                            : new CDlgNotReadyPane(this, PANE_SIZE)) {
  // The pane starts in live mode: both children sit at the origin, the playback one is hidden, and
  // the model learns it is not shown before any mode notification arrives.
  SetBackground(RIGHT_BOTTOM_BACKGROUND);
  m_pCamInfo->move(0, 0);
  m_pPlayback->move(0, 0);
  m_pPlayback->hide();
  if (m_pPlaybackModel) m_pPlaybackModel->SetShown(false);
  m_notify.RegisterNotify(DWORD_NOTIFYID_MODE_REALTIME, this);
  m_notify.RegisterNotify(DWORD_NOTIFYID_MODE_PLAYBACK, this);
}

CDlgRightBottomPane::~CDlgRightBottomPane() {
  m_notify.RemoveNotify(DWORD_NOTIFYID_MODE_REALTIME, this);
  m_notify.RemoveNotify(DWORD_NOTIFYID_MODE_PLAYBACK, this);
}

void CDlgRightBottomPane::NotifySink(uint32_t dwNotifyID, void*) {
  if (dwNotifyID != DWORD_NOTIFYID_MODE_REALTIME && dwNotifyID != DWORD_NOTIFYID_MODE_PLAYBACK) {
    VLOG(0, "CDlgRightBottomPane::NotifySink: unexpected notification %u", dwNotifyID);
    return;
  }
  // Only the two mode IDs get here; realtime shows the camera information and hides playback,
  // playback does the reverse.
  const bool bLive = dwNotifyID == DWORD_NOTIFYID_MODE_REALTIME;
  m_pCamInfo->setVisible(bLive);
  m_pPlayback->setVisible(!bLive);
  if (m_pPlaybackModel) m_pPlaybackModel->SetShown(!bLive);
}
