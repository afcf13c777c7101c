/*
 * Checks a download request against the rules in a fixed order and returns the first refusal that
 * applies, or None. It also maps each refusal to the text id the dialog shows. The folder scan
 * runs last, so it happens only after every cheaper check has passed.
 */
#include "record/DownloadRequest.h"

#include "device/DeviceInfo.h"
#include "device/VideoStatusError.h"
#include "lang/TextIds.h"
#include "record/DownloadRecordManager.h"
#include "record/RecordTimeMap.h"

EDownloadRefusal CheckDownloadRequest(const CDownloadRecordManager& manager, const DeviceInfo* pDevice,
                                      uint32_t dwStartTime, uint32_t dwEndTime) {
  // The slot limit comes first, so a full set of tasks refuses the request even when no camera is
  // given.
  if (manager.GetDownloadCount() >= MAX_DOWNLOAD_TASKS) return EDownloadRefusal::TooManyTasks;
  if (pDevice == nullptr) return EDownloadRefusal::NoCamera;
  if (pDevice->dwCameraVideoStatus == VIDEO_STATUS_RECORD_PLAYED_BY_OTHER)
    return EDownloadRefusal::PlayedByOther;
  if (manager.IsDownloading(pDevice->dwDVIPID)) return EDownloadRefusal::AlreadyDownloading;
  const DownloadRecord& record = pDevice->stDownloadRecord;
  if (!record.IsGetRecordTime()) return EDownloadRefusal::NoRecordingRange;
  // The two range-bound checks come before the start-after-stop check. A reversed range that also
  // lies outside the recording range is therefore reported by its bound.
  if (dwStartTime < record.GetRecordStartTime()) return EDownloadRefusal::StartBeforeRecording;
  if (dwEndTime > record.GetRecordEndTime()) return EDownloadRefusal::StopAfterRecording;
  if (dwStartTime > dwEndTime) return EDownloadRefusal::StartAfterStop;
  // The folder is scanned for the spans already on disk. An empty need map means every second of
  // the range is already covered.
  if (CalcNeedTime(CalcHaveTime(manager.DownloadFolder(*pDevice)), dwStartTime, dwEndTime).empty())
    return EDownloadRefusal::AlreadyDownloaded;
  return EDownloadRefusal::None;
}

uint32_t DownloadRefusalTextId(EDownloadRefusal enRefusal) {
  switch (enRefusal) {
    case EDownloadRefusal::None:
      return 0;
    case EDownloadRefusal::TooManyTasks:
      return IDS_HINT_EXCEEDDOWNLOADNUM;
    case EDownloadRefusal::NoCamera:
    // A missing camera and a camera that is already downloading share one hint.
    case EDownloadRefusal::AlreadyDownloading:
      return IDS_SELECT_NOTDOWNLOAD_CAMERA;
    case EDownloadRefusal::PlayedByOther:
      return IDS_HINT_OTHERSEESDCARD;
    case EDownloadRefusal::NoRecordingRange:
      return IDS_HINT_NORECORDTIME;
    case EDownloadRefusal::StartBeforeRecording:
      return IDS_HINT_TIME_ERROR1;
    case EDownloadRefusal::StopAfterRecording:
      return IDS_HINT_TIME_ERROR2;
    case EDownloadRefusal::StartAfterStop:
      return IDS_HINT_TIME_ERROR3;
    case EDownloadRefusal::AlreadyDownloaded:
      return IDS_HINT_DOWNLOADBEFORE;
  }
  // Reached only for a value outside the enumerators.
  return 0;
}
