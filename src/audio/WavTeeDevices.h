#pragma once
// Sound devices whose players also write what they play into one WAV file (none for an empty
// path). The file is written even when the real output cannot be opened (no sound server): that is
// reported once through the notice callback, and the player then writes the file alone.
#include <functional>
#include <memory>
#include <string>

#include "audio/SoundDevice.h"
#include "audio/WavWriter.h"

class CWavTeeDevices final : public ISoundDevices {
 public:
  using NoticeFn = std::function<void(const std::string& szText)>;

  CWavTeeDevices(std::unique_ptr<ISoundDevices> pOutputs, std::string szWavPath, NoticeFn fnNotice)
      : m_pOutputs(std::move(pOutputs)), m_szWavPath(std::move(szWavPath)), m_fnNotice(std::move(fnNotice)) {}

  std::unique_ptr<ISoundPlayer> CreatePlayer() override;
  std::unique_ptr<ISoundRecorder> CreateRecorder(IRecordDataSink& sink) override {
    return m_pOutputs->CreateRecorder(sink);
  }
  std::unique_ptr<IVolumeControl> CreateVolumeControl(VolumeKind enKind) override {
    return m_pOutputs->CreateVolumeControl(enKind);
  }

  // The file gets the format of the first player opened; players of another format play without it.
  CWavWriter& Wav() { return m_wav; }
  // Completes the file; false when it could not be written.
  bool Finish() { return m_wav.IsOpen() ? m_wav.Close() : false; }

 private:
  friend class CWavTeePlayer;
  void NoticeOnce(const std::string& szText);

  std::unique_ptr<ISoundDevices> m_pOutputs;
  const std::string m_szWavPath;
  NoticeFn m_fnNotice;
  CWavWriter m_wav;
  bool m_bNoticed = false;
};
