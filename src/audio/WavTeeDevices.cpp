/*
 * Wraps each real player in a CWavTeePlayer that sends its PCM both to the wrapped output and to
 * the single CWavWriter owned by CWavTeeDevices. The first player opened with a path creates the
 * file in its own format. Later players write to the file only if their format matches it.
 * NoticeOnce lets the notice callback fire at most once for the whole device set.
 */
#include "audio/WavTeeDevices.h"

class CWavTeePlayer final : public ISoundPlayer {
 public:
  CWavTeePlayer(CWavTeeDevices& devices, std::unique_ptr<ISoundPlayer> pOutput)
      : m_devices(devices), m_pOutput(std::move(pOutput)) {}
  ~CWavTeePlayer() override { Close(); }

  bool Open(HWND hWnd, int nDevice, uint32_t ulSampleRate, uint16_t usBits, uint16_t usChannels) override {
    Close();
    const PcmFormat format{ulSampleRate, usBits, usChannels};
    CWavWriter& wav = m_devices.m_wav;
    const bool bWithFile = !m_devices.m_szWavPath.empty();
    // The file is created only once; later players find it open and reuse it.
    if (bWithFile && !wav.IsOpen()) wav.Open(m_devices.m_szWavPath, format);
    // A player whose format differs from the file's still plays but writes nothing to it.
    m_bToFile = wav.IsOpen() && wav.Format().ulSampleRate == ulSampleRate &&
                wav.Format().usBitsPerSample == usBits && wav.Format().usChannels == usChannels;
    m_bToOutput = m_pOutput->Open(hWnd, nDevice, ulSampleRate, usBits, usChannels);
    if (!m_bToOutput)
      m_devices.NoticeOnce(bWithFile
                               ? "no sound output could be opened: the sound is only written to the file"
                               : "no sound output could be opened");
    // Success needs only one target, so without a sound server the file is still written.
    return m_bToFile || m_bToOutput;
  }
  void Write(std::span<const uint8_t> pcm) override {
    if (m_bToOutput) m_pOutput->Write(pcm);
    // Only a failure caused by the file being full is reported; other write errors pass silently.
    if (m_bToFile && !m_devices.m_wav.Write(pcm) && m_devices.m_wav.IsFull())
      m_devices.NoticeOnce("the sound file is full (4 GiB): the rest is not written");
  }
  void Close() override {
    if (m_bToOutput) m_pOutput->Close();
    m_bToOutput = m_bToFile = false;
  }
  std::string DeviceName() const override {
    if (m_bToOutput) return m_pOutput->DeviceName();
    return m_bToFile ? m_devices.m_szWavPath : std::string();
  }

 private:
  CWavTeeDevices& m_devices;
  std::unique_ptr<ISoundPlayer> m_pOutput;
  bool m_bToOutput = false;
  bool m_bToFile = false;
};

std::unique_ptr<ISoundPlayer> CWavTeeDevices::CreatePlayer() {
  return std::make_unique<CWavTeePlayer>(*this, m_pOutputs->CreatePlayer());
}

void CWavTeeDevices::NoticeOnce(const std::string& szText) {
  if (m_bNoticed) return;
  m_bNoticed = true;
  if (m_fnNotice) m_fnNotice(szText);
}
