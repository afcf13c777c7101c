/*
 * Turns camera packets into an AVIWriter file. Create opens the writer with a declared stereo 16
 * kHz PCM track. WriteVideoData checks the packet's time, its key-frame size and the frame-rate
 * statistic before WriteFrame stores the picture, either raw or with a rebuilt extension header
 * that carries the title. WriteAudioData decodes AAC into PCM with a decoder created on first use.
 * When a new file is needed, the owner is told through NeedReCreateFile and the call returns false
 * without touching members. Finish sets the measured frame rate, closes the writer and keeps its
 * error.
 */
#include "avi/AVIProcess.h"

#include "media/KeyFrameSize.h"
#include "media/PictureSize.h"

namespace {
// Create accepts only the two modes, so the fallback branch always means H.264.
int CodecTypeOf(int nMode, bool bRaw) {
  if (nMode == AVI_MODE_MPEG4) return bRaw ? AVI_CODEC_XVID : AVI_CODEC_TSXD;
  return bRaw ? AVI_CODEC_H264 : AVI_CODEC_TSHD;
}
}  // namespace

IKXOAVI* CreateIKXOAVI(IAVIEvents* pEvents) { return new CAVIProcess(pEvents); }

void DestroyIKXOAVI(IKXOAVI* pAvi) { delete pAvi; }

CAVIProcess::CAVIProcess(IAVIEvents* pEvents) : m_pEvents(pEvents) {
  // Applies the maximum duration even before the first Create.
  m_fpsStat.SetMaxDuration(m_dwMaxDuration_s);
}

CAVIProcess::~CAVIProcess() { Finish(); }

bool CAVIProcess::Finish() {
  if (!m_pWriter) return true;
  // The rate measured from the frame times is set before Close and replaces the one given to
  // Create.
  m_pWriter->SetFrameRate(m_fpsStat.GetFrameRate());
  const bool bComplete = m_pWriter->Close();
  // Kept after the writer is released, so WriteError still reports the last file.
  m_nError = m_pWriter->Error();
  m_pWriter.reset();
  return bComplete;
}

void CAVIProcess::SetMark() {
  if (m_pWriter) m_pWriter->SetMark();
}

bool CAVIProcess::RollBackToMark() { return m_pWriter && m_pWriter->RollBack(); }

bool CAVIProcess::Create(const std::string& szPath, const std::u16string& szTitle, bool bRaw, int nMode,
                         int nWidth, int nHeight, int nFps) {
  // A second Create without Finish is refused.
  if (m_pWriter || szPath.empty() || (nMode != AVI_MODE_MPEG4 && nMode != AVI_MODE_H264)) return false;
  m_bRaw = bRaw;
  m_nMode = nMode;
  m_nWidth = nWidth;
  m_nHeight = nHeight;
  m_nFps = nFps;
  auto pWriter = std::make_unique<AVIWriter>();
  if (pWriter->Open(szPath, nWidth, nHeight, float(nFps), DECLARED_CHANNELS, DECLARED_SAMPLE_RATE,
                    CodecTypeOf(nMode, bRaw)) != 0) {
    m_nError = pWriter->Error();
    return false;
  }
  m_nError = 0;
  m_pWriter = std::move(pWriter);
  m_szTitle = szTitle;
  // Each file starts from the declared audio format, so the decoder's layout is taken again at its
  // first sound chunk.
  m_stAudioFormat = AudioFormat{};
  m_bAudioFormatFromDecoder = false;
  // A fresh statistic drops its duration limit, which is why the limit is applied again right
  // after.
  m_fpsStat = CFPSStat{};
  m_fpsStat.SetMaxDuration(m_dwMaxDuration_s);
  return ResetAudioFormat();
}

bool CAVIProcess::ResetAudioFormat() {
  if (!m_pWriter) return false;
  m_pWriter->SetAudioFormat(m_stAudioFormat.usTag, m_stAudioFormat.nChannels, m_stAudioFormat.nSampleRate);
  return true;
}

// Megabytes to bytes: 100 gives 104857600.
void CAVIProcess::SetMaxFileSize(uint32_t dwMegabytes) { m_ullMaxFileSize = uint64_t(dwMegabytes) << 20; }

void CAVIProcess::SetMaxDuration(uint32_t dwSeconds) {
  m_dwMaxDuration_s = dwSeconds;
  m_fpsStat.SetMaxDuration(dwSeconds);
}

bool CAVIProcess::CheckKeyFrameSize(const uint8_t* pData, size_t nLength) {
  // The first byte gives the length of the extension header that comes before the coded picture.
  const size_t nHeader = pData[0];
  uint32_t ulWidth = 0;
  uint32_t ulHeight = 0;
  // MPEG-4: FFmpeg's parser finds the video object layer header wherever it sits; fixed bit positions
  // give a wrong size as soon as other headers come first.
  if (m_nMode == AVI_MODE_MPEG4)
    ReadKeyFrameSize(AV_CODEC_ID_MPEG4, pData + nHeader, nLength - nHeader, ulWidth, ulHeight);
  else
    ReadH264PictureSize(pData + nHeader, nLength - nHeader, ulWidth, ulHeight);
  const int nWidth = int(ulWidth);
  const int nHeight = int(ulHeight);
  if (nWidth <= 0 || nHeight <= 0) return false;
  // Create may pass a size of zero or less; the first readable key frame then fixes the size.
  if (m_nWidth <= 0 || m_nHeight <= 0) {
    m_nWidth = nWidth;
    m_nHeight = nHeight;
    m_pWriter->SetVideoSize(nWidth, nHeight);
    return true;
  }
  // A new size or a reached size limit ends the file at a key frame, so every file starts with
  // one.
  if (nWidth != m_nWidth || nHeight != m_nHeight || m_pWriter->GetFileSize() >= m_ullMaxFileSize) {
    m_pEvents->NeedReCreateFile();  // may destroy this object: nothing of it is touched afterwards
    return false;
  }
  return true;
}

bool CAVIProcess::WriteVideoData(const uint8_t* pData, size_t nLength, uint16_t usSeq, uint8_t ucSubSeq) {
  if (!m_pWriter || !pData || nLength == 0) return false;
  // A frame without a readable extension header has no time and nothing to strip or rebuild.
  const std::optional<ExtensionTime> time = ReadExtensionTime(pData, nLength);
  if (!time) return false;
  // Sub-sequence 0 marks a key frame, and only key frames are size-checked.
  const bool bKey = ucSubSeq == 0;
  if (bKey && !CheckKeyFrameSize(pData, nLength)) return false;
  m_fpsStat.AddFrame(usSeq, ucSubSeq, ExtensionTimeUnits(*time));
  // Duration and frame-rate changes are acted on only at key frames.
  if (bKey && (m_fpsStat.IsDurationExceeded() || m_fpsStat.IsFrameRateChanged())) {
    m_pEvents->NeedReCreateFile();  // may destroy this object
    return false;
  }
  return WriteFrame(pData, nLength, bKey);
}

bool CAVIProcess::WriteFrame(const uint8_t* pData, size_t nLength, bool bKey) {
  const size_t nOldHeader = pData[0];
  // Raw mode strips the extension header; otherwise a rebuilt header carrying the title is written
  // before the picture.
  if (m_bRaw) return m_pWriter->WriteVideoFrame(pData + nOldHeader, nLength - nOldHeader, bKey);
  const size_t nNewHeader = RebuildExtensionHeader(pData, nLength, m_szTitle, m_headerBuffer);
  // Zero means the header could not be rebuilt, and the frame is dropped.
  if (nNewHeader == 0) return false;
  return m_pWriter->WriteVideoFrame(m_headerBuffer, nNewHeader, pData + nOldHeader, nLength - nOldHeader,
                                    bKey);
}

bool CAVIProcess::WriteAudioData(const uint8_t* pData, size_t nLength, uint16_t /*usSeq*/) {
  // Sound is written only while the declared tag is PCM.
  if (!m_pWriter || !pData || nLength == 0 || m_stAudioFormat.usTag != WAVE_FORMAT_PCM) return false;
  if (!m_pAacDecoder) {
    m_pAacDecoder = std::make_unique<CAacCodec>();
    if (!m_pAacDecoder->OpenDecoder()) {
      m_pAacDecoder.reset();
      return false;
    }
  }
  // Decode fills at most PCM_BUFFER_BYTES; zero means this chunk gave no PCM and nothing is
  // written.
  const size_t nPcm = m_pAacDecoder->Decode(pData, nLength, m_pcmBuffer, sizeof m_pcmBuffer);
  if (nPcm == 0) return false;
  // The file declares the layout the decoder really gives, fixed at the first sound chunk.
  if (!m_bAudioFormatFromDecoder) {
    m_stAudioFormat.nChannels = CAacCodec::DECODED_CHANNELS;
    m_stAudioFormat.nSampleRate = int(m_pAacDecoder->DecodedSampleRate());
    m_bAudioFormatFromDecoder = true;
    ResetAudioFormat();
  }
  return m_pWriter->WriteAudioChunk(m_pcmBuffer, nPcm);
}
