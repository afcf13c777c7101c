#include "record/DownloadRequest.h"

#include "device/DeviceInfo.h"
#include "record/DownloadRecordManager.h"
#include "record/RecordTimeMap.h"

EDownloadRefusal CheckDownloadRequest(const CDownloadRecordManager& manager, const DeviceInfo* pDevice,
                                      uint32_t dwStartTime, uint32_t dwEndTime) {
  if (manager.GetDownloadCount() >= MAX_DOWNLOAD_TASKS) return EDownloadRefusal::TooManyTasks;
  if (pDevice == nullptr) return EDownloadRefusal::NoCamera;
  if (manager.IsDownloading(pDevice->dwDVIPID)) return EDownloadRefusal::AlreadyDownloading;
  const DownloadRecord& record = pDevice->stDownloadRecord;
  if (!record.IsGetRecordTime()) return EDownloadRefusal::NoRecordingRange;
  if (dwStartTime < record.GetRecordStartTime()) return EDownloadRefusal::StartBeforeRecording;
  if (dwEndTime > record.GetRecordEndTime()) return EDownloadRefusal::StopAfterRecording;
  if (dwStartTime > dwEndTime) return EDownloadRefusal::StartAfterStop;
  if (CalcNeedTime(CalcHaveTime(manager.DownloadFolder(*pDevice)), dwStartTime, dwEndTime).empty())
    return EDownloadRefusal::AlreadyDownloaded;
  return EDownloadRefusal::None;
}

const char* DownloadRefusalText(EDownloadRefusal enRefusal) {
  switch (enRefusal) {
    case EDownloadRefusal::None: return "";
    case EDownloadRefusal::TooManyTasks: return "No more channel is allowed";
    case EDownloadRefusal::NoCamera:
    case EDownloadRefusal::AlreadyDownloading: return "Please Select Camera to Download!";
    case EDownloadRefusal::NoRecordingRange: return "The camera has not reported its recordings";
    case EDownloadRefusal::StartBeforeRecording:
      return "Time-to-start is earlier than the starting time of recorded file";
    case EDownloadRefusal::StopAfterRecording: return "Time-to-stop is later than the stop time of recorded file";
    case EDownloadRefusal::StartAfterStop: return "Time-to-start is later than time-to-stop";
    case EDownloadRefusal::AlreadyDownloaded: return "The recorded file as requested already exist";
  }
  return "";
}
