#pragma once
// One camera's download task: works out from the camera's folder which parts of the requested
// range are missing, asks the camera for them one after the other, puts the frames back in send
// order and writes them through a part writer. A stalled part is asked for again from the first
// second not yet written.
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "media/DownloadFrame.h"
#include "record/DownloadProgress.h"
#include "record/RecordPartWriter.h"
#include "record/RecordTimeMap.h"

struct DeviceInfo;
class CMSCmd;

// A downloaded frame with its own copy of the bytes.
class CHeldFrame {
 public:
  explicit CHeldFrame(const DownloadFrame& frame);
  // The frame, pointing into the copy; valid while the held frame lives.
  const DownloadFrame& Frame();

 private:
  DownloadFrame m_frame;
  std::vector<uint8_t> m_bytes;  // the media frame from its type byte
  size_t m_nPayloadOffset;
};

class CDownloadRecord {
 public:
  // Stops any record stream of the camera.
  CDownloadRecord(DeviceInfo* pDevice, CMSCmd& msCmd, std::string szFileDir,
                  RecordPartWriterFactory makeWriter);
  virtual ~CDownloadRecord();
  CDownloadRecord(const CDownloadRecord&) = delete;
  CDownloadRecord& operator=(const CDownloadRecord&) = delete;

  // True when the folder already holds the whole requested range.
  bool IsRecordAlreadyDownload();
  // Asks for the first missing part.
  void Download();
  // The camera has sent the current part: closes it and asks for the next; false when none is left.
  bool DownloadNext();
  void CancelDownload();
  // The watchdog: restarts the current part when the transfer has not moved since the last check.
  void CheckTask();
  void FeedMediaData(const DownloadFrame& frame, uint32_t uSendSeq);

  const DeviceInfo& Device() const { return *m_pDevice; }
  DownloadProgress GetProgress() const;

 private:
  // Frames in send order: a second's frames are held until a later second begins, so that a
  // restart or a cancel never leaves half a second in a file.
  void TakeInOrder(CHeldFrame held);
  void WriteHeld();

  DeviceInfo* m_pDevice;
  CMSCmd& m_msCmd;
  std::string m_szFileDir;
  RecordPartWriterFactory m_makeWriter;

  TimeMap HaveTimeMap;
  TimeMap NeedTimeMap;  // its first entry is the part being fetched
  uint32_t m_dwLastReceiveTime = 0;
  uint32_t m_dwLastMaxContinuousAck = 0;
  uint32_t m_dwLastReceiveData = 0;
  std::map<uint32_t, CHeldFrame> PendingFrames;  // by send sequence: frames after a gap
  std::unique_ptr<IRecordPartWriter> m_pWriter;

  // The frames of the latest second, not yet written, and that second.
  std::deque<CHeldFrame> m_heldSecond;
  // Every frame before this record time is written; a restart asks from here.
  uint32_t m_dwResumeTime = 0;
  // After a restart the camera may send again what was written: dropped until it gets past it.
  bool m_bSkipWritten = false;

  // Progress over the whole task.
  uint32_t m_dwTotalSeconds = 0;
  uint32_t m_dwFinishedSeconds = 0;  // of the parts already closed
  uint64_t m_uFinishedKB = 0;
};
