#pragma once
// Local speaker or microphone volume: the volume of a PulseAudio output (sink) or input (source).
// Unit mapping: the value v in 0..VOLUME_MAX stands for the server volume v * PA_VOLUME_NORM /
// VOLUME_MAX (rounded), so VOLUME_MAX is 100 % and 0 is muted; server volumes above 100 % read as
// VOLUME_MAX. A read returns the first channel; a write sets every channel.
#include <memory>
#include <string>

#include "audio/PulseConnection.h"
#include "audio/SoundDevice.h"

class CVolumeControl final : public IVolumeControl {
 public:
  explicit CVolumeControl(VolumeKind enKind) : m_enKind(enKind) {}
  ~CVolumeControl() override { Close(); }

  bool Open(const std::string& szDevice, int nDevice) override;
  uint32_t GetVolume() override;
  bool SetVolume(uint32_t dwVolume) override;
  void Close() override;

  static pa_volume_t ToServerVolume(uint32_t dwVolume);
  static uint32_t FromServerVolume(pa_volume_t volume);

 private:
  // With the lock held: the name of the device to control (empty when there is none).
  std::string DeviceToControl(const std::string& szDevice, int nDevice);
  // With the lock held: the device's channel count and volumes, if it can be read.
  bool ReadVolume(pa_cvolume& volume);

  VolumeKind m_enKind;
  std::unique_ptr<CPulseConnection> m_pConnection;
  std::string m_szDevice;
};
