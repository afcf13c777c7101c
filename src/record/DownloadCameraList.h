#pragma once
// The rows of the download dialog: every present camera with an SD card and every channel of a
// present recorder, in the device manager's order, and the texts of a row's progress columns.
#include <cstdint>
#include <string>
#include <vector>

#include "record/DownloadProgress.h"

class IDeviceManager;

std::vector<uint32_t> DownloadCameraIds(const IDeviceManager& devices);

struct DownloadProgressTexts {
  std::string szTime;     // record time of the last frame taken; empty before the first
  std::string szData;     // "<n> KB"
  std::string szPercent;  // "<n>%"
  bool operator==(const DownloadProgressTexts&) const = default;
};

// A finished task shows 100%, whatever its last count of seconds was.
DownloadProgressTexts ProgressTexts(const DownloadProgress& progress, bool bFinished);
