/*
 * Appends each frame's picture bytes to one file. A failed write marks the writer failed, so later
 * writes are refused and Close reports false until Open starts a new file.
 */
#include "media/ElementaryStreamWriter.h"

#include "log/DebugLog.h"
#include "platform/PrivateFile.h"

bool CElementaryStreamWriter::Open(const std::string& szPath) {
  Close();
  m_pFile = OpenPrivateFile(szPath);
  m_bFailed = m_pFile == nullptr;
  m_dwFrames = 0;
  m_ullBytes = 0;
  if (m_bFailed) VLOG(1, "CElementaryStreamWriter::Open: cannot write %s", szPath.c_str());
  return !m_bFailed;
}

bool CElementaryStreamWriter::Write(const MediaFrame& frame) {
  if (m_pFile == nullptr || m_bFailed || frame.pData == nullptr) return false;
  // The extension header begins with its own length.
  const uint32_t nHeader = frame.byExtension && frame.ulLen > 0 ? frame.pData[0] : 0;
  // A header longer than the frame refuses this frame only; it does not mark the writer failed.
  if (nHeader > frame.ulLen) return false;
  const size_t nPicture = frame.ulLen - nHeader;
  if (std::fwrite(frame.pData + nHeader, 1, nPicture, m_pFile) != nPicture) {
    m_bFailed = true;
    return false;
  }
  ++m_dwFrames;
  m_ullBytes += nPicture;
  return true;
}

bool CElementaryStreamWriter::Close() {
  if (m_pFile == nullptr) return false;
  const bool bOk = std::fclose(m_pFile) == 0 && !m_bFailed;
  m_pFile = nullptr;
  return bOk;
}
