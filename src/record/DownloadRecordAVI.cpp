/*
 * Writes the frames of one record range into AVI files through the IKXOAVI layer. FeedMediaData
 * checks each frame's record time against the range, opens a file on the first frame to be written
 * and routes it by media type to WriteVideoData or WriteAudioData. CreateAviFile names the file
 * after that frame's time, and CloseAviFile finishes it and renames it with its last video time.
 * SetMark records the point a rollback returns to. Fail rolls back to it, closes the file and
 * keeps the errno, after which every frame is refused. The AVI layer ends a file through
 * NeedReCreateFile, and the next frame opens the following one.
 */
#include "record/DownloadRecordAVI.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>

#include "log/DebugLog.h"
#include "platform/DirectoryPath.h"
#include "platform/TextConv.h"

namespace {

// yymmddhhmmss of a record time.
std::optional<std::string> TimeName(uint32_t dwRecordTime) {
  // Record times are read as seconds since the epoch in UTC, and a gmtime_r failure gives no name.
  const time_t value = dwRecordTime;
  std::tm tm{};
  if (!gmtime_r(&value, &tm)) return std::nullopt;
  char szName[64];
  // Each field takes two digits and the year is counted from 2000, so years 2000 to 2099 also fit
  // two places.
  std::snprintf(szName, sizeof szName, "%02d%02d%02d%02d%02d%02d", tm.tm_year + 1900 - 2000, tm.tm_mon + 1,
                tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
  return std::string(szName);
}

// The file's video mode follows the codec of the frames: the picture size is read with its reader.
int VideoModeOf(const DownloadFrame& frame) {
  // Every kind other than MPEG4 is written as H264.
  return frame.byKind == MEDIA_VIDEO_MPEG4 ? AVI_MODE_MPEG4 : AVI_MODE_H264;
}

}  // namespace

CDownloadRecordAVI::CDownloadRecordAVI(uint32_t dwStartTimeSec, uint32_t dwEndTimeSec, std::string szFileDir)
    : m_dwStartTimeSec(dwStartTimeSec), m_dwEndTimeSec(dwEndTimeSec), m_szFileDir(std::move(szFileDir)) {
  VLOG(3, "CDownloadRecordAVI::CDownloadRecordAVI: beg { dwStartTimeSec:%d, dwStartTimeSec:%d, szFileDir:%s",
       int(m_dwStartTimeSec), int(m_dwEndTimeSec), m_szFileDir.c_str());
  if (m_dwStartTimeSec > m_dwEndTimeSec) ASSERT_REPORT("dwStartTimeSec > dwEndTimeSec");
  if (m_szFileDir.empty()) ASSERT_REPORT("szFileDir empty");
  VLOG(3, "CDownloadRecordAVI::CDownloadRecordAVI: end }");
}

CDownloadRecordAVI::~CDownloadRecordAVI() {
  VLOG(3, "CDownloadRecordAVI::CDownloadRecordAVI:~ beg {");
  // Closing also renames the file to its first and last times.
  if (m_pIAvi) CloseAviFile();
}

bool CDownloadRecordAVI::FeedMediaData(const DownloadFrame& frame) {
  VLOG(5, "CDownloadRecordAVI::FeedMediaData: beg { id:%d, time:%d, ulFormat:%d", int(frame.ulCameraID),
       int(frame.dwRecordTime), int(frame.byMediaType));
  // A failed writer refuses every frame; the caller learns why through WriteError.
  if (m_nWriteError != 0) return false;
  // A frame outside the range is refused without an error, so a caller writing a second goes on to
  // the next frame.
  if (frame.dwRecordTime < m_dwStartTimeSec || frame.dwRecordTime > m_dwEndTimeSec) {
    VLOG(2,
         "CDownloadRecordAVI::FeedMediaData end } error time m_dwStartTimeSec:%d, m_dwEndTimeSec:%d, "
         "mediatime:%d",
         int(m_dwStartTimeSec), int(m_dwEndTimeSec), int(frame.dwRecordTime));
    return false;
  }
  // A file is opened only when a frame is to be written, and it is named after this frame's time.
  if (!m_pIAvi && !CreateAviFile(frame)) {
    VLOG(1, "CDownloadRecordAVI::FeedMediaData !CreateAviFile(mediaData)");
    return false;
  }
  bool bWritten;
  switch (frame.byMediaType) {
    case DOWNLOAD_MEDIA_ULAW:
      // Frames of DOWNLOAD_MEDIA_ULAW are accepted and not written.
      return true;
    case DOWNLOAD_MEDIA_AUDIO:
      bWritten = WriteAudioData(frame);
      break;
    default:
      bWritten = WriteVideoData(frame);
      break;
  }
  // Only a write that the AVI layer marks as failed stops the writer; other refusals just return
  // false.
  if (!bWritten) CheckWriteError();
  return bWritten && m_nWriteError == 0;
}

void CDownloadRecordAVI::Close() {
  if (m_pIAvi) CloseAviFile();
}

void CDownloadRecordAVI::SetMark() {
  if (!m_pIAvi) return;
  m_pIAvi->SetMark();
  // Remembered so that a rollback to this mark also restores the end time used in the file's name.
  m_dwMarkVideoTime = m_dwLastVideoTime;
}

void CDownloadRecordAVI::CheckWriteError() {
  // Only the first error is kept.
  if (m_nWriteError == 0 && m_pIAvi && m_pIAvi->WriteError() != 0) Fail(m_pIAvi->WriteError());
}

void CDownloadRecordAVI::Fail(int nError) {
  VLOG(1, "CDownloadRecordAVI: cannot write in %s: %s", m_szFileDir.c_str(), std::strerror(nError));
  // Set before the close, so CloseAviFile does not replace this errno with its own.
  m_nWriteError = nError;
  if (!m_pIAvi) return;
  // When the layer cannot cut back, the last video time stays, and the file is named by it.
  if (m_pIAvi->RollBackToMark()) m_dwLastVideoTime = m_dwMarkVideoTime;
  CloseAviFile();
}

bool CDownloadRecordAVI::WriteVideoData(const DownloadFrame& frame) {
  if (!m_pIAvi) ASSERT_REPORT("m_pIAvi == NULL");
  VLOG(5, "CDownloadRecordAVI::WriteVideoData: beg {");
  // A video frame without an extension header is refused without a write error.
  if (frame.byExtension == 0) {
    VLOG(1, "CDownloadRecordAVI::WriteVideoData: end } no extension header, kind:%d", int(frame.byKind));
    return false;
  }
  // A file opened by a sound frame, or a camera that changed its codec: the frames go to a file of
  // their own codec.
  if (VideoModeOf(frame) != m_nFileMode) {
    VLOG(3, "CDownloadRecordAVI::WriteVideoData: video mode %d, file mode %d", VideoModeOf(frame),
         m_nFileMode);
    CloseAviFile();
    // Closing can itself fail when the file is finished, which sets the error and ends the writer.
    if (m_nWriteError != 0 || !CreateAviFile(frame)) return false;
  }
  // If the AVI layer calls NeedReCreateFile during this write, the file is closed and named and
  // m_pIAvi is left empty. The frame is then tried once in a new file.
  bool bWritten = m_pIAvi->WriteVideoData(frame.pData, frame.ulLen, frame.usSeq, frame.ucSubSeq);
  // The AVI layer ended the file before this frame (size, frame rate or duration): it opens the next one.
  if (!bWritten && !m_pIAvi && m_nWriteError == 0 && CreateAviFile(frame))
    bWritten = m_pIAvi->WriteVideoData(frame.pData, frame.ulLen, frame.usSeq, frame.ucSubSeq);
  if (bWritten) {
    // Only video frames move the end time that names the file.
    m_dwLastVideoTime = frame.dwRecordTime;
  } else {
    VLOG(1, "m_pIAvi::WriteVideoData: return false datalen=%d,seq=%d,subseq=%d", int(frame.ulLen),
         int(frame.usSeq), int(frame.ucSubSeq));
  }
  VLOG(5, "CDownloadRecordAVI::WriteVideoData: end }");
  return bWritten;
}

bool CDownloadRecordAVI::WriteAudioData(const DownloadFrame& frame) {
  if (!m_pIAvi) ASSERT_REPORT("m_pIAvi == NULL");
  VLOG(5, "CDownloadRecordAVI::WriteAudioData: beg {");
  // Sound that does not decode is left out; only a failed write counts.
  const bool bWritten = m_pIAvi->WriteAudioData(frame.pData, frame.ulLen, frame.usSeq);
  VLOG(5, "CDownloadRecordAVI::WriteAudioData: end }");
  return bWritten || m_pIAvi->WriteError() == 0;
}

bool CDownloadRecordAVI::CreateAviFile(const DownloadFrame& frame) {
  if (m_pIAvi) ASSERT_REPORT("m_pIAvi != NULL");
  VLOG(3, "CDownloadRecordAVI::CreateAviFile: beg {");
  if (!MakeSureDirectoryPathExists(m_szFileDir)) {
    // The folder helper may leave errno unset, and EIO is recorded then, so a failure never leaves
    // the error at 0.
    Fail(errno != 0 ? errno : EIO);
    return false;
  }
  const std::optional<std::string> szBaseName = TimeName(frame.dwRecordTime);
  if (!szBaseName) {
    VLOG(1, "CDownloadRecordAVI::CreateAviFile: end } !pTm");
    // A time with no name refuses the frame without failing the writer.
    return false;
  }
  const std::string szPath = m_szFileDir + *szBaseName + ".avi";
  VLOG(3, "CDownloadRecordAVI::CreateAviFile: szDesFile:%s", szPath.c_str());
  // This writer is handed to the layer as the sink for NeedReCreateFile and OnError.
  std::unique_ptr<IKXOAVI, AviDeleter> pAvi(CreateIKXOAVI(this));
  pAvi->SetMaxFileSize(MAX_FILE_MB);
  pAvi->SetMaxDuration(MAX_DURATION_S);
  // A sound frame opens an H264 file, and a later MPEG4 video frame then closes it and opens its
  // own.
  const int nMode = frame.byMediaType == DOWNLOAD_MEDIA_VIDEO ? VideoModeOf(frame) : AVI_MODE_H264;
  // The frame headers carry the file's name as its title, never the folders above it.
  if (!pAvi->Create(szPath, Utf8ToUtf16(*szBaseName + ".avi"), false, nMode, -1, -1, -1)) {
    VLOG(1, "CDownloadRecordAVI::CreateAviFile: !CreateAVIFile szDesFile:%s", szPath.c_str());
    Fail(pAvi->WriteError() != 0 ? pAvi->WriteError() : EIO);
    return false;
  }
  m_pIAvi = std::move(pAvi);
  m_nFileMode = nMode;
  // The first, last and mark times all start at the opening frame, so a file with no video is
  // named from its first time to itself.
  m_dwFirstTime = frame.dwRecordTime;
  m_dwLastVideoTime = frame.dwRecordTime;
  m_dwMarkVideoTime = frame.dwRecordTime;
  VLOG(3, "CDownloadRecordAVI::CreateAviFile: end }");
  return true;
}

void CDownloadRecordAVI::CloseAviFile() {
  VLOG(3, "CDownloadRecordAVI::CloseAviFile: beg {");
  if (!m_pIAvi) ASSERT_REPORT("m_pIAvi == NULL");
  const bool bComplete = m_pIAvi->Finish();
  const int nError = m_pIAvi->WriteError();
  // The layer object is destroyed before the rename, so it no longer holds the file.
  m_pIAvi.reset();
  if (!bComplete) {
    // Not known to be on the disk: the file keeps the name a later download does not count.
    VLOG(1, "CDownloadRecordAVI::CloseAviFile: end } not finished: %s", std::strerror(nError));
    // An earlier error is kept over this one.
    if (m_nWriteError == 0) m_nWriteError = nError != 0 ? nError : EIO;
    return;
  }
  const std::optional<std::string> szStartName = TimeName(m_dwFirstTime);
  if (!szStartName) {
    VLOG(1, "CDownloadRecordAVI::CloseAviFile: end } !pTmStart");
    return;
  }
  const std::optional<std::string> szEndName = TimeName(m_dwLastVideoTime);
  if (!szEndName) {
    VLOG(1, "CDownloadRecordAVI::CloseAviFile: end } !pTmEnd");
    return;
  }
  const std::string szSrcFile = m_szFileDir + *szStartName + ".avi";
  const std::string szDesFile = m_szFileDir + *szStartName + "-" + *szEndName + ".avi";
  VLOG(1, "CDownloadRecordAVI::CloseAviFile: szSrcFile:%s, szDesFile:%s", szSrcFile.c_str(),
       szDesFile.c_str());
  // rename replaces an existing destination.
  const int nRet = std::rename(szSrcFile.c_str(), szDesFile.c_str());
  // A failed rename is only logged, and the file keeps its first-frame name.
  VLOG(3, "CDownloadRecordAVI::CloseAviFile: end } ret:%d", nRet);
}

void CDownloadRecordAVI::NeedReCreateFile() {
  VLOG(3, "CDownloadRecordAVI::NeedReCreateFile: beg {");
  // m_pIAvi is empty afterwards, so the next frame fed opens a new file.
  CloseAviFile();
  VLOG(3, "CDownloadRecordAVI::NeedReCreateFile: end }");
}

void CDownloadRecordAVI::OnError(int nErrorId) {
  // Reported errors are only logged; write failures are found through WriteError.
  VLOG(1, "CDownloadRecordAVI::OnError errorid:%d", nErrorId);
}
