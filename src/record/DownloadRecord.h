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
  size_t Bytes() const { return m_bytes.size(); }

 private:
  DownloadFrame m_frame;
  std::vector<uint8_t> m_bytes;  // the media frame from its type byte
  size_t m_nPayloadOffset;
};

class CDownloadRecord {
 public:
  // Frames after a gap are kept only this far ahead of the next expected send sequence, and up to
  // this many bytes in all; anything else stays unacknowledged and is sent again by the camera.
  static constexpr uint32_t kReorderWindow = 1024;
  static constexpr size_t kMaxPendingBytes = 16 * 1024 * 1024;
  // A second holding more than this is written out before it ends (see TakeInOrder).
  static constexpr size_t kMaxHeldSecondBytes = 16 * 1024 * 1024;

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
  // True when the frame was taken or is already past: it may be acknowledged.
  bool FeedMediaData(const DownloadFrame& frame, uint32_t uSendSeq);

  const DeviceInfo& Device() const { return *m_pDevice; }
  DownloadProgress GetProgress() const;
  // errno of the write failure that ended the task, 0 while it runs. A failed task has stopped the
  // camera's stream, keeps the frames of the whole seconds written and takes no more frames.
  int WriteError() const { return m_nWriteError; }

 private:
  // Frames in send order: a second's frames are held until a later second begins, so that a
  // restart or a cancel never leaves half a second in a file.
  void TakeInOrder(CHeldFrame held);
  // Files a frame that came after a gap; false when it is refused (not to be acknowledged).
  bool Park(const DownloadFrame& frame, uint32_t uSendSeq);
  // A stream (re)starts numbering from 0 while datagrams of the one before may still arrive.
  void BeginStream();
  // Once a stream followed another, a frame older than the last one taken is from the earlier
  // stream: within one stream record times never go back.
  bool IsFromEarlierStream(uint32_t dwRecordTime) const;
  // Writes the held frames; bSecondEnds marks them as whole seconds.
  void WriteHeld(bool bSecondEnds);
  void FailOnWriteError();
  // Stops the camera's stream and drops every range, frame and the file still open.
  void StopAll();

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
  size_t m_nPendingBytes = 0;
  std::unique_ptr<IRecordPartWriter> m_pWriter;

  // The frames of the latest second, not yet written, and that second.
  std::deque<CHeldFrame> m_heldSecond;
  size_t m_nHeldBytes = 0;
  // Every frame before this record time is written; a restart asks from here.
  uint32_t m_dwResumeTime = 0;
  // After a restart the camera may send again what was written: dropped until it gets past it.
  bool m_bSkipWritten = false;
  // The current second outgrew kMaxHeldSecondBytes: its frames are written as they come.
  bool m_bSpilled = false;
  int m_nWriteError = 0;
  int m_nStreams = 0;              // streams asked for: parts and restarts
  uint32_t m_dwLastTakenTime = 0;  // record time of the current stream's last frame in order, 0 before

  // Progress over the whole task.
  uint32_t m_dwTotalSeconds = 0;
  uint32_t m_dwFinishedSeconds = 0;  // of the parts already closed
  uint64_t m_uFinishedKB = 0;
};
