/*
 * Writes a 44-byte header with zero sizes at Open, appends whole frames in Write, and at Close
 * seeks back to rewrite the header with the final byte count. After a failed write, m_bFailed
 * blocks further writes and makes Close leave the header as it was.
 */
#include "audio/WavWriter.h"

#include <array>

#include "log/DebugLog.h"
#include "platform/PrivateFile.h"

namespace {
void PutLe(uint8_t* p, uint32_t dwValue, int nBytes) {
  // Least significant byte first: 0x12345678 over 4 bytes gives 78 56 34 12.
  for (int i = 0; i < nBytes; ++i) p[i] = static_cast<uint8_t>(dwValue >> (8 * i));
}
}  // namespace

bool CWavWriter::Open(const std::string& szPath, const PcmFormat& format) {
  Close();
  if (!format.IsValid()) return false;
  m_pFile = OpenPrivateFile(szPath);
  if (m_pFile == nullptr) {
    VLOG(1, "CWavWriter::Open: cannot write %s", szPath.c_str());
    return false;
  }
  m_format = format;
  m_ullDataBytes = 0;
  m_bFull = false;
  m_bFailed = !WriteHeader(0);
  return !m_bFailed;
}

bool CWavWriter::Write(std::span<const uint8_t> pcm) {
  if (m_pFile == nullptr || m_bFailed) return false;
  const size_t nAlign = m_format.BlockAlign();
  // A partial trailing frame is dropped: with a block align of 4, a 10-byte span writes 8 bytes.
  const size_t nBytes = pcm.size() - pcm.size() % nAlign;
  // A chunk that would pass the limit is dropped whole rather than cut, so the data never exceeds
  // m_ullMaxDataBytes.
  if (m_ullDataBytes + nBytes > m_ullMaxDataBytes) {
    if (!m_bFull)
      VLOG(1, "CWavWriter::Write: the file is full at %llu bytes",
           static_cast<unsigned long long>(m_ullDataBytes));
    m_bFull = true;
    return false;
  }
  if (nBytes > 0 && std::fwrite(pcm.data(), 1, nBytes, m_pFile) != nBytes) m_bFailed = true;
  m_ullDataBytes += nBytes;
  return !m_bFailed;
}

bool CWavWriter::Close() {
  if (m_pFile == nullptr) return false;
  // A failed file keeps its zero-size header.
  bool bOk = !m_bFailed && std::fseek(m_pFile, 0, SEEK_SET) == 0 &&
             WriteHeader(static_cast<uint32_t>(m_ullDataBytes));
  // fclose runs even when the header could not be written, so the handle is always released.
  bOk = std::fclose(m_pFile) == 0 && bOk;
  m_pFile = nullptr;
  return bOk;
}

bool CWavWriter::WriteHeader(uint32_t ulDataBytes) {
  std::array<uint8_t, HEADER_BYTES> header{'R', 'I', 'F', 'F', 0,   0,   0,  0, 'W', 'A',
                                           'V', 'E', 'f', 'm', 't', ' ', 16, 0, 0,   0};
  // The RIFF size counts everything after its own 8 bytes: 1000 data bytes give 1036.
  PutLe(&header[4], ulDataBytes + HEADER_BYTES - 8, 4);
  PutLe(&header[20], 1, 2);  // integer PCM
  PutLe(&header[22], m_format.usChannels, 2);
  PutLe(&header[24], m_format.ulSampleRate, 4);
  PutLe(&header[28], m_format.BytesPerSecond(), 4);
  PutLe(&header[32], m_format.BlockAlign(), 2);
  PutLe(&header[34], m_format.usBitsPerSample, 2);
  header[36] = 'd', header[37] = 'a', header[38] = 't', header[39] = 'a';
  PutLe(&header[40], ulDataBytes, 4);
  return std::fwrite(header.data(), 1, header.size(), m_pFile) == header.size();
}
