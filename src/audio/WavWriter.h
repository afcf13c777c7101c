#pragma once
// Writes 16-bit PCM into a WAV file (RIFF, format tag 1). The sizes in the header are written when
// the file is closed, so a file that was not closed reads as empty.
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>

#include "audio/PcmFormat.h"

class CWavWriter {
 public:
  // RIFF sizes are 32-bit: the data stops just below 4 GiB.
  static constexpr size_t HEADER_BYTES = 44;
  static constexpr uint64_t MAX_DATA_BYTES = 0xFFFFFFFFu - HEADER_BYTES;

  explicit CWavWriter(uint64_t ullMaxDataBytes = MAX_DATA_BYTES) : m_ullMaxDataBytes(ullMaxDataBytes) {}
  ~CWavWriter() { Close(); }
  CWavWriter(const CWavWriter&) = delete;
  CWavWriter& operator=(const CWavWriter&) = delete;

  // Creates (or truncates) the file; false when it cannot be written.
  bool Open(const std::string& szPath, const PcmFormat& format);
  bool IsOpen() const { return m_pFile != nullptr; }
  const PcmFormat& Format() const { return m_format; }
  // Appends whole sample frames; false after a write error, and when the file is full (the data
  // that does not fit is left out; the file stays valid).
  bool Write(std::span<const uint8_t> pcm);
  bool IsFull() const { return m_bFull; }
  // Completes the header and closes the file; false when that failed.
  bool Close();
  uint64_t DataBytes() const { return m_ullDataBytes; }

 private:
  bool WriteHeader(uint32_t ulDataBytes);

  FILE* m_pFile = nullptr;
  PcmFormat m_format;
  uint64_t m_ullMaxDataBytes;
  uint64_t m_ullDataBytes = 0;
  bool m_bFailed = false;
  bool m_bFull = false;
};
