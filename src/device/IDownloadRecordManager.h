#pragma once
// What the device manager asks of the record download manager: whether a camera is downloading
// (its heartbeats and a longer absence limit), the next part when a record query finished, and the
// watchdog over stalled tasks.
#include <cstdint>

class IDownloadRecordManager {
 public:
  virtual bool IsDownloading(uint32_t dwDVIPID) const = 0;
  virtual void DownloadNext(uint32_t dwDVIPID) = 0;
  virtual void CheckTask() = 0;

 protected:
  ~IDownloadRecordManager() = default;
};
