/*
 * Declares the PulseAudio factory of sound devices.
 */
#pragma once
// The PulseAudio sound devices.
#include "audio/SoundDevice.h"
#include "platform/EventLoop.h"

class CSoundDevices final : public ISoundDevices {
 public:
  explicit CSoundDevices(CEventLoop& loop) : m_loop(loop) {}

  std::unique_ptr<ISoundPlayer> CreatePlayer() override;
  std::unique_ptr<ISoundRecorder> CreateRecorder(IRecordDataSink& sink) override;
  std::unique_ptr<IVolumeControl> CreateVolumeControl(VolumeKind enKind) override;

 private:
  // Held by reference, so the loop must outlive this factory.
  CEventLoop& m_loop;
};
