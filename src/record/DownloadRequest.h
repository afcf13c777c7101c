#pragma once
// What the download dialog (and velmoractl) decide before a download starts, in the dialog's
// order: a free task slot, a camera, no running task of it, a range inside the camera's recording
// range with its start not after its stop, and something in it not yet in the camera's folder.
#include <cstdint>

struct DeviceInfo;
class CDownloadRecordManager;

enum class EDownloadRefusal {
  None,
  TooManyTasks,          // "No more channel is allowed"
  NoCamera,              // "Please Select Camera to Download!"
  AlreadyDownloading,    // "Please Select Camera to Download!"
  NoRecordingRange,      // the camera has not reported its recording range
  StartBeforeRecording,  // "Time-to-start is earlier than the starting time of recorded file"
  StopAfterRecording,    // "Time-to-stop is later than the stop time of recorded file"
  StartAfterStop,        // "Time-to-start is later than time-to-stop"
  AlreadyDownloaded,     // "The recorded file as requested already exist"
};

EDownloadRefusal CheckDownloadRequest(const CDownloadRecordManager& manager, const DeviceInfo* pDevice,
                                      uint32_t dwStartTime, uint32_t dwEndTime);

// The text shown for a refusal (empty for None).
const char* DownloadRefusalText(EDownloadRefusal enRefusal);
