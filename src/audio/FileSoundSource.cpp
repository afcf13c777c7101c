/*
 * Plays the part of a sound recorder, fed from a sound file or a generated sine tone instead of a
 * microphone. Open loads the whole file, converted to the requested format, and starts a loop
 * timer on a window of its own. Each tick hands the sink as many whole blocks as the time since
 * Open allows. The finished flag and error text sit in state shared with the devices object that
 * created the recorder.
 */
#include "audio/FileSoundSource.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "audio/SoundFileReader.h"
#include "log/DebugLog.h"

bool CFileSoundRecorder::Open(int /*nDevice*/, uint32_t ulSampleRate, uint16_t usBits, uint16_t usChannels) {
  // Opening again restarts from the beginning.
  Close();
  const PcmFormat format{ulSampleRate, usBits, usChannels};
  if (!format.IsValid() || usBits != 16) {
    m_pState->szError = "unsupported recording format";
    return false;
  }
  m_pState->bFinished = false;
  m_pState->szError.clear();
  // A file that cannot be read fails Open before any timer starts; the reason stays in the shared
  // state.
  if (!m_source.szFile.empty() && !ReadSoundFile(m_source.szFile, format, m_filePcm, m_pState->szError)) {
    VLOG(1, "CFileSoundRecorder::Open: %s", m_pState->szError.c_str());
    return false;
  }
  m_ulSampleRate = ulSampleRate;
  m_usChannels = usChannels;
  m_nFileOffset = 0;
  m_ullToneSample = 0;
  m_ullDelivered = 0;
  m_startMs = m_loop.NowMs();
  m_hWnd = m_loop.CreateWindow(this);
  m_loop.SetTimer(m_hWnd, TIMER_ID, TIMER_PERIOD_MS);
  return true;
}

void CFileSoundRecorder::Close() {
  if (m_hWnd == NULL_HWND) return;
  m_loop.KillTimer(m_hWnd, TIMER_ID);
  m_loop.DestroyWindow(m_hWnd);
  m_hWnd = NULL_HWND;
  m_filePcm.clear();
}

std::string CFileSoundRecorder::DeviceName() const {
  if (m_hWnd == NULL_HWND) return {};
  return m_source.szFile.empty() ? "tone " + std::to_string(m_source.dToneHz) + " Hz" : m_source.szFile;
}

LRESULT CFileSoundRecorder::OnMessage(HWND /*hWnd*/, UINT uMsg, WPARAM wParam, LPARAM /*lParam*/) {
  if (uMsg == WM_TIMER && wParam == TIMER_ID) DeliverDue();
  return 0;
}

// Hands over every whole block that real time has reached since Open.
void CFileSoundRecorder::DeliverDue() {
  const uint64_t ullBytesPerSecond = uint64_t(m_ulSampleRate) * m_usChannels * sizeof(int16_t);
  // The amount due is computed from the total time since Open. For example, at 16000 Hz mono that
  // is 32000 bytes a second, so 250 ms makes 8000 bytes due.
  const uint64_t ullDue = (m_loop.NowMs() - m_startMs) * ullBytesPerSecond / 1000;
  // Because the total due is used, a late tick catches up with several blocks. The loop also stops
  // once the recorder is closed or finished.
  while (m_hWnd != NULL_HWND && !m_pState->bFinished && m_ullDelivered + RECORD_BLOCK_BYTES <= ullDue) {
    // Once the file is used up, the finished flag is set and the timer keeps running with nothing
    // more to deliver.
    if (!m_source.szFile.empty() && m_nFileOffset >= m_filePcm.size()) {
      m_pState->bFinished = true;
      break;
    }
    FillBlock();
    m_ullDelivered += RECORD_BLOCK_BYTES;
    m_sink.OnCapturedBlock(m_block);
  }
}

// The next block of the file (its last one padded with silence) or of the tone.
void CFileSoundRecorder::FillBlock() {
  if (!m_source.szFile.empty()) {
    const size_t nBytes = std::min(RECORD_BLOCK_BYTES, m_filePcm.size() - m_nFileOffset);
    std::memcpy(m_block, m_filePcm.data() + m_nFileOffset, nBytes);
    std::memset(m_block + nBytes, 0, RECORD_BLOCK_BYTES - nBytes);
    m_nFileOffset += nBytes;
    return;
  }
  const size_t nFrames = RECORD_BLOCK_BYTES / sizeof(int16_t) / m_usChannels;
  // This is the phase step per sample. For example, 440 Hz at 8000 Hz gives about 0.3456 radians.
  const double dStep = 2.0 * std::numbers::pi * m_source.dToneHz / m_ulSampleRate;
  for (size_t i = 0; i < nFrames; ++i, ++m_ullToneSample) {
    // Reduced to one period, so that long runs keep their precision.
    const double dPhase = std::fmod(dStep * double(m_ullToneSample), 2.0 * std::numbers::pi);
    const auto nValue =
        static_cast<int16_t>(std::lround(SoundSource::TONE_LEVEL * 32767.0 * std::sin(dPhase)));
    for (uint16_t c = 0; c < m_usChannels; ++c) {
      const size_t nAt = (i * m_usChannels + c) * sizeof(int16_t);
      // Samples are stored low byte first, with the same value in every channel.
      m_block[nAt] = static_cast<uint8_t>(nValue & 0xFF);
      m_block[nAt + 1] = static_cast<uint8_t>((nValue >> 8) & 0xFF);
    }
  }
}

std::unique_ptr<ISoundRecorder> CFileSoundDevices::CreateRecorder(IRecordDataSink& sink) {
  return std::make_unique<CFileSoundRecorder>(m_loop, sink, m_source, m_pState);
}
