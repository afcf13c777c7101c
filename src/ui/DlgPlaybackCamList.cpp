/*
 * The playback list. On a double click, a camera played back by another user or being downloaded
 * is refused with a message, and its text id is kept. Otherwise the password is confirmed and the
 * camera is selected for SD-card playback.
 */
#include "ui/DlgPlaybackCamList.h"

#include "device/CameraSelection.h"
#include "device/CameraTypes.h"
#include "device/IDownloadRecordManager.h"
#include "device/VideoStatusError.h"
#include "lang/TextIds.h"
#include "log/DebugLog.h"
#include "ui/UiText.h"
#include "ui/skin/DlgMessageBox.h"

CDlgPlaybackCamList::CDlgPlaybackCamList(IDeviceManager& devices, CNotifyManager& notify,
                                         const IDownloadRecordManager* pDownloads, QWidget* pParent)
    : CDlgDeviceListBase(devices, notify, false, pParent), m_pDownloads(pDownloads) {
  SetListGeometry(1, 35, 275, 424);
  RenewTexts();
  Rebuild(DeviceSortKey::Name, true);
}

void CDlgPlaybackCamList::Refuse(uint32_t uTextId) {
  m_uLastRefusal = uTextId;
  CDlgMessageBox::Show(this, UiText(uTextId));
}

void CDlgPlaybackCamList::OnItemDoubleClicked(int nRow) {
  // Reset first, so a click that refuses nothing leaves LastRefusal at 0.
  m_uLastRefusal = 0;
  if (nRow < 0) return;
  DeviceInfo* pDevice = DeviceOfRow(nRow);
  if (pDevice == nullptr) return;
  VLOG(4, "CDlgPlaybackCamList::OnItemDoubleClicked: beg { row:%d, id:%u", nRow, unsigned(pDevice->dwDVIPID));
  if (pDevice->dwCameraVideoStatus == VIDEO_STATUS_RECORD_PLAYED_BY_OTHER) {
    Refuse(IDS_HINT_OTHERSEESDCARD);
    return;
  }
  // Both refusals come before the password prompt, so a refused camera never asks for a password.
  if (m_pDownloads != nullptr && m_pDownloads->IsDownloading(pDevice->dwDVIPID)) {
    Refuse(IDS_STOPDOWNLOAD_PLAYBACK);
    return;
  }
  pDevice = ConfirmPassword(*pDevice);
  if (pDevice == nullptr) return;
  SelectCamera(m_devices, *pDevice, PT_SD_CARD_PLAYBACK);
  VLOG(4, "CDlgPlaybackCamList::OnItemDoubleClicked: end }");
}
