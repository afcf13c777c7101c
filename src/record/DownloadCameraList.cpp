/*
 * Picks the cameras shown in the download dialog and formats the texts of a row's progress.
 */
#include "record/DownloadCameraList.h"

#include "device/IDeviceManager.h"
#include "record/RecordTimeText.h"

std::vector<uint32_t> DownloadCameraIds(const IDeviceManager& devices) {
  std::vector<uint32_t> ids;
  for (const auto& [dwKey, pDevice] : devices.GetAllDevices()) {
    // A device that is not present is skipped together with all its children.
    if (!pDevice->bIsExist) continue;
    // A PARENT device is never a row itself; only its children with an SD card are. A device of
    // another type is listed when it has an SD card, and its children are still checked.
    if (pDevice->enCameraType != PARENT && pDevice->bHasSD) ids.push_back(pDevice->dwDVIPID);
    for (const auto& pChild : pDevice->vecChild)
      if (pChild->bHasSD) ids.push_back(pChild->dwDVIPID);
  }
  return ids;
}

DownloadProgressTexts ProgressTexts(const DownloadProgress& progress, bool bFinished) {
  DownloadProgressTexts texts;
  // With no frame received (dwReceiveTime 0), szTime stays empty.
  if (progress.dwReceiveTime != 0) texts.szTime = RecordTimeText(progress.dwReceiveTime);
  texts.szData = std::to_string(progress.uReceiveKB) + " KB";
  texts.szPercent = std::to_string(bFinished ? 100u : progress.Percent()) + "%";
  return texts;
}
