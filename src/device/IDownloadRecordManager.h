#pragma once
// What the device manager and the media engine ask of the record download manager: whether a
// camera (or any camera) is downloading, the frames of a download, the next part when a record
// query finished, and the watchdog over stalled tasks.
#include <cstdint>

struct DownloadFrame;

class IDownloadRecordManager {
 public:
  virtual bool IsDownloading(uint32_t dwDVIPID) const = 0;
  virtual bool HasDownloading() const = 0;
  virtual void DownloadNext(uint32_t dwDVIPID) = 0;
  virtual void CheckTask() = 0;
  // One downloaded frame with the send sequence of its sub-packet; valid only during the call.
  virtual void FeedMediaData(const DownloadFrame& frame, uint32_t uSendSeq) = 0;

 protected:
  ~IDownloadRecordManager() = default;
};
