#pragma once
// Turns camera frames into the chunks of AVI files: reads the picture size at key frames, keeps the
// frame-rate statistic, decides when a new file must begin, rebuilds the camera's extension header
// with the file's title and decodes the AAC sound into PCM.
#include <memory>
#include <string>

#include "audio/AacCodec.h"
#include "avi/AVIWriter.h"
#include "avi/ExtensionHeader.h"
#include "avi/FPSStat.h"
#include "avi/IKXOAVI.h"

class CAVIProcess : public IKXOAVI {
 public:
  static constexpr size_t PCM_BUFFER_BYTES = 32768;
  static constexpr uint32_t DECLARED_CHANNELS = 2;
  static constexpr uint32_t DECLARED_SAMPLE_RATE = 16000;

  explicit CAVIProcess(IAVIEvents* pEvents);
  ~CAVIProcess() override;

  bool Create(const std::string& szPath, const std::u16string& szTitle, bool bRaw, int nMode, int nWidth,
              int nHeight, int nFps) override;
  bool ResetAudioFormat() override;
  bool WriteVideoData(const uint8_t* pData, size_t nLength, uint16_t usSeq, uint8_t ucSubSeq) override;
  bool WriteAudioData(const uint8_t* pData, size_t nLength, uint16_t usSeq) override;
  bool IsOpen() const override { return m_pWriter != nullptr; }
  int WriteError() const override { return m_pWriter ? m_pWriter->Error() : m_nError; }
  void SetMark() override;
  bool RollBackToMark() override;
  bool Finish() override;
  void SetMaxFileSize(uint32_t dwMegabytes) override;
  void SetMaxDuration(uint32_t dwSeconds) override;

 private:
  struct AudioFormat {
    uint16_t usTag = WAVE_FORMAT_PCM;
    int nChannels = DECLARED_CHANNELS;
    int nSampleRate = DECLARED_SAMPLE_RATE;
  };

  // Key frame: false when its size cannot be read or when the file must end before it (the owner
  // has been told; this object may be gone).
  bool CheckKeyFrameSize(const uint8_t* pData, size_t nLength);
  bool WriteFrame(const uint8_t* pData, size_t nLength, bool bKey);

  IAVIEvents* m_pEvents;
  int m_nError = 0;  // of the last file, once it is closed
  int m_nWidth = -1;
  int m_nHeight = -1;
  int m_nFps = -1;
  int m_nMode = AVI_MODE_H264;
  bool m_bRaw = false;
  AudioFormat m_stAudioFormat;
  bool m_bAudioFormatFromDecoder = false;
  uint64_t m_ullMaxFileSize = uint64_t(AVI_DEFAULT_MAX_FILE_MB) << 20;
  uint32_t m_dwMaxDuration_s = AVI_DEFAULT_MAX_DURATION_S;
  std::u16string m_szTitle;
  std::unique_ptr<AVIWriter> m_pWriter;
  CFPSStat m_fpsStat;
  std::unique_ptr<CAacCodec> m_pAacDecoder;
  uint8_t m_pcmBuffer[PCM_BUFFER_BYTES];
  uint8_t m_headerBuffer[EXTENSION_HEADER_MAX];
};
