#pragma once
// The record download manager as the device manager, the media engine and the download dialog use
// it: one task per camera, started for the range set in the camera's record, the next part when
// the camera has sent one, cancelling, the watchdog over stalled tasks and the frames of a download.
#include <cstddef>
#include <cstdint>

struct DownloadFrame;

class IDownloadRecordManager {
 public:
  virtual bool Download(uint32_t dwDVIPID) = 0;
  virtual void DownloadNext(uint32_t dwDVIPID) = 0;
  virtual void CancelDownload(uint32_t dwDVIPID) = 0;
  virtual void CancelAllDownload() = 0;
  virtual bool IsDownloading(uint32_t dwDVIPID) const = 0;
  virtual bool HasDownloading() const = 0;
  virtual size_t GetDownloadCount() const = 0;
  virtual void CheckTask() = 0;
  // One downloaded frame with the send sequence of its sub-packet; valid only during the call.
  // True when the frame was taken or is already written: it may be acknowledged.
  virtual bool FeedMediaData(const DownloadFrame& frame, uint32_t uSendSeq) = 0;

 protected:
  ~IDownloadRecordManager() = default;
};
