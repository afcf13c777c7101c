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
  CWavWriter() = default;
  ~CWavWriter() { Close(); }
  CWavWriter(const CWavWriter&) = delete;
  CWavWriter& operator=(const CWavWriter&) = delete;

  // Creates (or truncates) the file; false when it cannot be written.
  bool Open(const std::string& szPath, const PcmFormat& format);
  bool IsOpen() const { return m_pFile != nullptr; }
  const PcmFormat& Format() const { return m_format; }
  // Appends whole sample frames; false after a write error.
  bool Write(std::span<const uint8_t> pcm);
  // Completes the header and closes the file; false when that failed.
  bool Close();
  uint64_t DataBytes() const { return m_ullDataBytes; }

  static constexpr size_t HEADER_BYTES = 44;

 private:
  bool WriteHeader(uint32_t ulDataBytes);

  FILE* m_pFile = nullptr;
  PcmFormat m_format;
  uint64_t m_ullDataBytes = 0;
  bool m_bFailed = false;
};
