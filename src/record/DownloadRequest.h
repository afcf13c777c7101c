#pragma once
// What the download dialog (and velmoractl) decide before a download starts, in the dialog's
// order: a free task slot, a camera whose SD card no other user plays back, no running task of it, a range
// inside the camera's recording range with its start not after its stop, and something in it not yet in the
// camera's folder.
#include <cstdint>

struct DeviceInfo;
class CDownloadRecordManager;

enum class EDownloadRefusal {
  None,
  TooManyTasks,
  NoCamera,
  PlayedByOther,  // another user plays back the camera's SD card
  AlreadyDownloading,
  NoRecordingRange,  // the camera has not reported its recording range
  StartBeforeRecording,
  StopAfterRecording,
  StartAfterStop,
  AlreadyDownloaded,
};

EDownloadRefusal CheckDownloadRequest(const CDownloadRecordManager& manager, const DeviceInfo* pDevice,
                                      uint32_t dwStartTime, uint32_t dwEndTime);

// The text id shown for a refusal (0 for None).
uint32_t DownloadRefusalTextId(EDownloadRefusal enRefusal);
