#pragma once
// The sound device interfaces the audio engine plays and records through, and the factory of the
// platform's implementation.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

#include "platform/Types.h"

// Device index -1: the sound server's default device, then every listed device in order.
constexpr int SOUND_DEVICE_AUTO = -1;

class ISoundPlayer {
 public:
  virtual ~ISoundPlayer() = default;
  // hWnd is the window the sound belongs to; it may be none.
  virtual bool Open(HWND hWnd, int nDevice, uint32_t ulSampleRate, uint16_t usBits, uint16_t usChannels) = 0;
  // Queues PCM for playing; silence is played while nothing is queued.
  virtual void Write(std::span<const uint8_t> pcm) = 0;
  virtual void Close() = 0;
  // The output the player is open on, empty when closed.
  virtual std::string DeviceName() const = 0;
};

// Receives captured PCM in blocks of RECORD_BLOCK_BYTES on the event-loop thread.
class IRecordDataSink {
 public:
  virtual void OnCapturedBlock(std::span<const uint8_t> pcm) = 0;

 protected:
  ~IRecordDataSink() = default;
};

constexpr size_t RECORD_BLOCK_BYTES = 960;

class ISoundRecorder {
 public:
  virtual ~ISoundRecorder() = default;
  virtual bool Open(int nDevice, uint32_t ulSampleRate, uint16_t usBits, uint16_t usChannels) = 0;
  virtual void Close() = 0;
  // The input the recorder is open on, empty when closed.
  virtual std::string DeviceName() const = 0;
};

// Local volume of the speaker (an output) or the microphone (an input). Values run from 0 (muted)
// to VOLUME_MAX (the device's normal, unamplified volume), linear in the sound server's own units.
constexpr uint32_t VOLUME_MAX = 0xFFFF;

enum class VolumeKind { Speaker, Microphone };

class IVolumeControl {
 public:
  virtual ~IVolumeControl() = default;
  // szDevice: the device a player or recorder is open on. Empty: the device of index nDevice as
  // players and recorders count them, SOUND_DEVICE_AUTO the sound server's default.
  virtual bool Open(const std::string& szDevice, int nDevice) = 0;
  // 0 when closed or unreadable.
  virtual uint32_t GetVolume() = 0;
  // Sets every channel; true when the sound server accepted it.
  virtual bool SetVolume(uint32_t dwVolume) = 0;
  virtual void Close() = 0;
};

class ISoundDevices {
 public:
  virtual ~ISoundDevices() = default;
  virtual std::unique_ptr<ISoundPlayer> CreatePlayer() = 0;
  virtual std::unique_ptr<ISoundRecorder> CreateRecorder(IRecordDataSink& sink) = 0;
  virtual std::unique_ptr<IVolumeControl> CreateVolumeControl(VolumeKind enKind) = 0;
};
