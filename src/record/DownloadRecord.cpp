/*
 * Runs one camera's download task, fetching the missing ranges of the requested period one part at
 * a time. Each part is a record stream from the camera, and its frames arrive with send sequences.
 * FeedMediaData restores send order through PendingFrames. TakeInOrder groups the frames by record
 * second in m_heldSecond, and WriteHeld passes whole seconds to the part writer, marking each one.
 * The counters in DeviceInfo::stDownloadRecord hold the acknowledged sequence, the last record
 * time and the data received, and CheckTask compares them between calls to restart a stalled
 * stream. IsRecordAlreadyDownload must run before Download, and DownloadNext closes each part and
 * starts the next.
 */
#include "record/DownloadRecord.h"

#include <algorithm>
#include <cstring>

#include "device/DeviceInfo.h"
#include "log/DebugLog.h"
#include "protocol/MSCmd.h"

namespace {
constexpr uint32_t RECORD_MODE_DOWNLOAD = 4;
constexpr uint8_t SPEED_AS_FAST_AS_POSSIBLE = 0;

// Both ends count: a part from 100 to 109 is 10 seconds.
uint32_t SecondsOf(uint32_t dwStart, uint32_t dwEnd) { return dwEnd - dwStart + 1; }
}  // namespace

// pData must point inside the raw bytes, because only its offset is kept so that Frame() can
// rebuild it over the copy.
CHeldFrame::CHeldFrame(const DownloadFrame& frame)
    : m_frame(frame),
      m_bytes(frame.pRawData, frame.pRawData + frame.ulRawLen),
      m_nPayloadOffset(static_cast<size_t>(frame.pData - frame.pRawData)) {}

// Both pointers are set again on every call. A held frame that was moved into PendingFrames or
// m_heldSecond, or copied, therefore points into its own vector and never into the one it was
// built from.
const DownloadFrame& CHeldFrame::Frame() {
  m_frame.pRawData = m_bytes.data();
  m_frame.pData = m_bytes.data() + m_nPayloadOffset;
  return m_frame;
}

CDownloadRecord::CDownloadRecord(DeviceInfo* pDevice, CMSCmd& msCmd, std::string szFileDir,
                                 RecordPartWriterFactory makeWriter)
    : m_pDevice(pDevice),
      m_msCmd(msCmd),
      m_szFileDir(std::move(szFileDir)),
      m_makeWriter(std::move(makeWriter)) {
  if (m_pDevice == nullptr) ASSERT_REPORT("CDownloadRecord::CDownloadRecord: pDevice == NULL");
  VLOG(3, "CDownloadRecord::CDownloadRecord: beg { id:%d", int(m_pDevice->dwDVIPID));
  // Stops any stream the camera is still sending before this task asks for its own.
  m_msCmd.SendStopRecordStream(m_pDevice->dwDVIPID);
  VLOG(3, "CDownloadRecord::CDownloadRecord: end }");
}

// The manager cancels a task before it deletes it; the writer closes its file if one is left.
CDownloadRecord::~CDownloadRecord() = default;

bool CDownloadRecord::IsRecordAlreadyDownload() {
  // Must run before Download: it fills NeedTimeMap, which Download asserts is not empty, and
  // m_dwTotalSeconds, the total that GetProgress reports.
  HaveTimeMap = CalcHaveTime(m_szFileDir);
  uint32_t dwStartTime = 0, dwEndTime = 0;
  m_pDevice->stDownloadRecord.GetDownloadTime(dwStartTime, dwEndTime);
  NeedTimeMap = CalcNeedTime(HaveTimeMap, dwStartTime, dwEndTime);
  m_dwTotalSeconds = 0;
  for (const auto& [dwStart, dwEnd] : NeedTimeMap) m_dwTotalSeconds += SecondsOf(dwStart, dwEnd);
  VLOG(3, "CDownloadRecord::IsRecordAlreadyDownload: end } size():%d", int(NeedTimeMap.size()));
  return NeedTimeMap.empty();
}

void CDownloadRecord::Download() {
  VLOG(3, "CDownloadRecord::Download: beg { id:%d, size():%d", int(m_pDevice->dwDVIPID),
       int(NeedTimeMap.size()));
  if (NeedTimeMap.empty()) ASSERT_REPORT("CDownloadRecord::Download: nothing to fetch");
  if (m_pWriter) ASSERT_REPORT("CDownloadRecord::Download: m_pDownloadRecordAVI != NULL");
  // The shared counters and the watchdog's copies of them are reset together for each part. The
  // resume point starts at the part's first second, with nothing skipped and no spilled second.
  m_pDevice->stDownloadRecord.ResetCounters();
  m_dwLastReceiveTime = m_dwLastMaxContinuousAck = m_dwLastReceiveData = 0;
  const auto [dwStart, dwEnd] = *NeedTimeMap.begin();
  m_dwResumeTime = dwStart;
  m_bSkipWritten = false;
  m_bSpilled = false;
  // BeginStream comes before the request, so from the second part on m_nStreams is above 1 and
  // frames of the earlier stream are recognised.
  BeginStream();
  m_msCmd.SendStartRecordStream(m_pDevice->dwDVIPID, RECORD_MODE_DOWNLOAD, SPEED_AS_FAST_AS_POSSIBLE, dwStart,
                                dwEnd);
  VLOG(3, "CDownloadRecord::Download: dwStarttimeSec:%d, dwEndtimeSec:%d", int(dwStart), int(dwEnd));
  // The writer is made after the request, and until it exists FeedMediaData refuses every frame,
  // leaving it unacknowledged.
  m_pWriter = m_makeWriter(dwStart, dwEnd, m_szFileDir);
  if (!m_pWriter) ASSERT_REPORT("CDownloadRecord::Download: no writer for %s", m_szFileDir.c_str());
  VLOG(3, "CDownloadRecord::Download: end } szFileDir:%s", m_szFileDir.c_str());
}

bool CDownloadRecord::FeedMediaData(const DownloadFrame& frame, uint32_t uSendSeq) {
  VLOG(5, "CDownloadRecord::FeedMediaData: beg { id:%d, Seq:%d, SubSeq:%d, sendseq:%d", int(frame.ulCameraID),
       int(frame.usSeq), int(frame.ucSubSeq), int(uSendSeq));
  // A failed task, or one with no open part, takes nothing, so nothing is acknowledged.
  if (m_nWriteError != 0 || !m_pWriter) return false;
  DownloadRecord& counters = m_pDevice->stDownloadRecord;
  // next is the send sequence expected next; every number below it has already been taken.
  uint32_t next = counters.GetMaxContinuousAck();
  // Already taken: returning true lets it be acknowledged again, and nothing is written.
  if (uSendSeq < next) {
    VLOG(2, "CDownloadRecord::FeedMediaData: end } GetMaxContinuousAck() > uSendSeq MaxContinuousAckdseq:%d",
         int(next));
    return true;
  }
  // Example: with next at 10, sequence 1034 is 1024 ahead and is refused. Sequence 11 is also
  // refused when parking its bytes would take the waiting frames past kMaxPendingBytes. The frame
  // at next itself is never refused for lack of room.
  if (uSendSeq - next >= kReorderWindow ||
      (uSendSeq != next && m_nPendingBytes + frame.ulRawLen > kMaxPendingBytes)) {
    VLOG(2, "CDownloadRecord::FeedMediaData: end } uSendSeq:%d beyond the reorder room, next:%d",
         int(uSendSeq), int(next));
    return false;
  }
  // Checked before the frame is placed, so a datagram of an old stream cannot be taken under the
  // new stream's numbering.
  if (IsFromEarlierStream(frame.dwRecordTime)) {
    VLOG(2, "CDownloadRecord::FeedMediaData: end } uSendSeq:%d of the stream before the restart",
         int(uSendSeq));
    return false;
  }
  // t keeps the last receive time unless a frame is taken in order below.
  uint32_t t = counters.GetReceiveTime();
  if (uSendSeq == next) {
    TakeInOrder(CHeldFrame(frame));
    t = frame.dwRecordTime;
    ++next;
  } else {
    VLOG(4, "CDownloadRecord::FeedMediaData: uSendSeq:%d, MaxContinuousAckdseq:%d", int(uSendSeq), int(next));
    if (!Park(frame, uSendSeq)) return false;
  }
  // Drains the frames that the new one made contiguous. Example: next is 5 with 6 and 7 parked;
  // frame 5 is taken, then 6 and 7, leaving next at 8.
  while (!PendingFrames.empty() && PendingFrames.begin()->first == next) {
    CHeldFrame held = std::move(PendingFrames.begin()->second);
    // The frame leaves the map and its byte count before it is checked, so a frame found to be
    // from the earlier stream is dropped rather than kept.
    PendingFrames.erase(PendingFrames.begin());
    m_nPendingBytes -= held.Bytes();
    const uint32_t dwTime = held.Frame().dwRecordTime;
    if (IsFromEarlierStream(dwTime)) break;  // the new stream's frame is still to come
    TakeInOrder(std::move(held));
    t = dwTime;
    ++next;
  }
  // Checked once after all writes because the writer keeps its error. Any failed write in this
  // call ends the task here, before the counters move.
  if (m_pWriter->WriteError() != 0) {
    FailOnWriteError();
    return false;
  }
  counters.SetReceiveTime(t);
  // Only this frame's length is counted, whether it was taken or parked.
  counters.AddReceiveData(frame.ulRawLen);
  // The acknowledgement covers only the contiguous run taken; frames parked above a gap stay
  // outside it.
  counters.SetMaxContinuousAck(next);
  VLOG(5, "CDownloadRecord::FeedMediaData: end } dwReceiveTime:%d, ulRawLen:%d, dwMaxContinuousAck:%d",
       int(t), int(frame.ulRawLen), int(next));
  return true;
}

bool CDownloadRecord::IsFromEarlierStream(uint32_t dwRecordTime) const {
  // m_dwLastTakenTime is 0 right after BeginStream, so no frame counts as earlier until the new
  // stream has had a frame taken in order.
  return m_nStreams > 1 && dwRecordTime < m_dwLastTakenTime;
}

bool CDownloadRecord::Park(const DownloadFrame& frame, uint32_t uSendSeq) {
  // try_emplace builds the held copy only when the sequence is new.
  auto [it, bNew] = PendingFrames.try_emplace(uSendSeq, frame);
  if (bNew) {
    m_nPendingBytes += frame.ulRawLen;
    return true;
  }
  // A sequence number met twice. After an earlier stream, the frame of the later record time is the
  // current stream's.
  const uint32_t dwHeldTime = it->second.Frame().dwRecordTime;
  if (frame.dwRecordTime == dwHeldTime || m_nStreams <= 1) return true;  // a repeat
  // Of two frames with one sequence, the older belongs to the earlier stream: it is refused and
  // not acknowledged.
  if (frame.dwRecordTime < dwHeldTime) return false;
  // The byte count swaps the held frame's size for the newer frame's size.
  m_nPendingBytes = m_nPendingBytes - it->second.Bytes() + frame.ulRawLen;
  it->second = CHeldFrame(frame);
  return true;
}

void CDownloadRecord::BeginStream() {
  ++m_nStreams;
  // A restart asks from a record time earlier than the last one taken, so keeping the old value
  // would make every new frame look like the earlier stream's.
  m_dwLastTakenTime = 0;
}

void CDownloadRecord::TakeInOrder(CHeldFrame held) {
  const uint32_t dwTime = held.Frame().dwRecordTime;
  m_dwLastTakenTime = dwTime;
  if (m_bSkipWritten) {
    if (dwTime < m_dwResumeTime) return;  // written before the restart
    m_bSkipWritten = false;
  }
  // A later second has begun, or this is the first frame, so the held second is written whole and
  // marked. Example: resume is 100 with second 100 held; a frame of 101 writes second 100, sets
  // the mark, moves resume to 101 and is then held itself.
  if ((m_heldSecond.empty() && !m_bSpilled) || dwTime > m_dwResumeTime) {
    WriteHeld(true);
    m_dwResumeTime = dwTime;
    m_bSpilled = false;
  }
  if (m_bSpilled) {
    m_pWriter->FeedMediaData(held.Frame());
    return;
  }
  m_nHeldBytes += held.Bytes();
  m_heldSecond.push_back(std::move(held));
  // A second beyond any camera's rate is written before it ends, and the rest of it as it comes;
  // a restart then goes on from the next second.
  if (m_nHeldBytes > kMaxHeldSecondBytes) {
    // Written without a mark because the second is not whole, so a later failure cuts back to the
    // end of the second before.
    WriteHeld(false);
    m_bSpilled = true;
  }
}

void CDownloadRecord::WriteHeld(bool bSecondEnds) {
  // Stops at the first frame that failed with a write error. A frame the writer only refused, with
  // no error, is passed over and the rest are still written.
  for (CHeldFrame& held : m_heldSecond)
    if (!m_pWriter->FeedMediaData(held.Frame()) && m_pWriter->WriteError() != 0) break;
  m_heldSecond.clear();
  m_nHeldBytes = 0;
  // The mark is set after the frames, so a rollback keeps this second.
  if (bSecondEnds) m_pWriter->SetMark();
}

void CDownloadRecord::FailOnWriteError() {
  // The writer's errno is taken before StopAll destroys the writer.
  m_nWriteError = m_pWriter->WriteError();
  VLOG(1, "CDownloadRecord: id:%d stops: the recording cannot be written (%d)", int(m_pDevice->dwDVIPID),
       m_nWriteError);
  StopAll();
}

// An unfinished second is left out, so the file ends on a whole second and a later download fetches
// that second in full.
void CDownloadRecord::StopAll() {
  // The stream is stopped first. The held second is cleared before the writer is destroyed, so
  // those frames never reach the file.
  m_msCmd.SendStopRecordStream(m_pDevice->dwDVIPID);
  NeedTimeMap.clear();
  PendingFrames.clear();
  m_nPendingBytes = 0;
  m_heldSecond.clear();
  m_nHeldBytes = 0;
  m_pWriter.reset();
}

bool CDownloadRecord::DownloadNext() {
  VLOG(3, "{CDownloadRecord::DownloadNext: beg { id:%d, size():%d", int(m_pDevice->dwDVIPID),
       int(NeedTimeMap.size()));
  // Stopped before the part is closed, so the camera sends no more of it.
  m_msCmd.SendStopRecordStream(m_pDevice->dwDVIPID);
  // The part is complete: its last second is written too. Frames still waiting behind a gap
  // belong to this part's numbering and cannot be placed any more.
  if (m_pWriter) {
    WriteHeld(true);
    m_pWriter->Close();
    // Finishing the file on Close can fail too; the task then ends as on any write error, and
    // StopAll has already emptied NeedTimeMap.
    if (m_pWriter->WriteError() != 0) {
      FailOnWriteError();
      return false;
    }
  }
  PendingFrames.clear();
  m_nPendingBytes = 0;
  m_pWriter.reset();
  if (!NeedTimeMap.empty()) {
    const auto [dwStart, dwEnd] = *NeedTimeMap.begin();
    // The part's whole length counts as done once it is closed, whatever record times arrived: a
    // part from 100 to 199 adds 100 seconds.
    m_dwFinishedSeconds += SecondsOf(dwStart, dwEnd);
    // Read before the next Download resets the counters.
    m_uFinishedKB += m_pDevice->stDownloadRecord.GetReceiveData();
    NeedTimeMap.erase(NeedTimeMap.begin());
  }
  const bool bRemain = !NeedTimeMap.empty();
  if (bRemain) Download();
  VLOG(3, "CDownloadRecord::DownloadNext: end } remain size:%d", int(NeedTimeMap.size()));
  return bRemain;
}

void CDownloadRecord::CancelDownload() {
  VLOG(3, "CDownloadRecord::CancelDownload: beg { id:%d, remain size:%d", int(m_pDevice->dwDVIPID),
       int(NeedTimeMap.size()));
  StopAll();
  VLOG(3, "CDownloadRecord::CancelDownload: end }");
}

void CDownloadRecord::CheckTask() {
  VLOG(4,
       "CDownloadRecord::CheckTask: beg { id:%d, dm_dwLastReceiveTime:%d, m_dwLastMaxContinuousAck:%d, "
       "m_dwLastReceiveData:%d",
       int(m_pDevice->dwDVIPID), int(m_dwLastReceiveTime), int(m_dwLastMaxContinuousAck),
       int(m_dwLastReceiveData));
  DownloadRecord& counters = m_pDevice->stDownloadRecord;
  // A single counter unchanged since the last check counts as a stall; all three need not be.
  const bool bStalled = m_dwLastReceiveTime == counters.GetReceiveTime() ||
                        m_dwLastMaxContinuousAck == counters.GetMaxContinuousAck() ||
                        m_dwLastReceiveData == counters.GetReceiveData();
  // Only an open part is restarted, not a task that is between parts or has stopped.
  if (bStalled && m_pWriter) {
    VLOG(3, "CDownloadRecord::CheckTask: continue");
    m_msCmd.SendStopRecordStream(m_pDevice->dwDVIPID);
    // Asked again from the first second not written completely; what the camera sends again
    // before it is dropped.
    PendingFrames.clear();
    m_nPendingBytes = 0;
    // The held second was never written, so it is asked for again in full from m_dwResumeTime.
    m_heldSecond.clear();
    m_nHeldBytes = 0;
    m_bSkipWritten = true;
    if (m_bSpilled) ++m_dwResumeTime;
    m_bSpilled = false;
    // Counted as a new stream, so frames of the stopped one that still arrive are told apart by
    // record time.
    BeginStream();
    // The new request ends where the part ends and covers only the rest of this part.
    m_msCmd.SendStartRecordStream(m_pDevice->dwDVIPID, RECORD_MODE_DOWNLOAD, SPEED_AS_FAST_AS_POSSIBLE,
                                  m_dwResumeTime, m_pWriter->GetEndTime());
    counters.SetMaxContinuousAck(0);  // the camera numbers the new stream from 0
    VLOG(3,
         "CDownloadRecord::CheckTask: no data GetReceiveTime:%d, GetMaxContinuousAck:%d, GetReceiveData:%d",
         int(counters.GetReceiveTime()), int(counters.GetMaxContinuousAck()), int(counters.GetReceiveData()));
  }
  // Stored after any restart, so the next check compares against the acknowledgement reset to 0.
  m_dwLastReceiveTime = counters.GetReceiveTime();
  m_dwLastMaxContinuousAck = counters.GetMaxContinuousAck();
  m_dwLastReceiveData = counters.GetReceiveData();
  VLOG(4,
       "CDownloadRecord::CheckTask: end } m_dwLastReceiveTime:%d, m_dwLastMaxContinuousAck:%d, "
       "m_dwLastReceiveData:%d",
       int(m_dwLastReceiveTime), int(m_dwLastMaxContinuousAck), int(m_dwLastReceiveData));
}

DownloadProgress CDownloadRecord::GetProgress() const {
  DownloadProgress progress;
  const DownloadRecord& counters = m_pDevice->stDownloadRecord;
  progress.dwTotalSeconds = m_dwTotalSeconds;
  progress.dwDoneSeconds = m_dwFinishedSeconds;
  progress.dwReceiveTime = counters.GetReceiveTime();
  progress.uReceiveKB = m_uFinishedKB;
  if (!NeedTimeMap.empty()) {
    const auto [dwStart, dwEnd] = *NeedTimeMap.begin();
    // The seconds done in the open part run from its start to the last record time, capped at its
    // end. Example: with part 100 to 199 and receive time 150, 50 seconds are added; a receive
    // time of 0 or at the start adds nothing.
    const uint32_t dwTime = std::min(counters.GetReceiveTime(), dwEnd);
    if (dwTime > dwStart) progress.dwDoneSeconds += dwTime - dwStart;
    // The data of the closed parts plus the open part's counter.
    progress.uReceiveKB += counters.GetReceiveData();
  }
  return progress;
}
