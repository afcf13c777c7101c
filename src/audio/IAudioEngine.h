#pragma once
// The audio engine as the video pane drives it: listening to a camera (its audio frames decoded
// and played) and talking through it (the microphone encoded in the camera's codec, each block
// handed to the send callback). Codec numbers are the audio media kinds: 0 GSM, 1 AAC, 2 mu-law.
#include <cstdint>
#include <functional>
#include <span>

#include "platform/Types.h"

using AudioSendFn = std::function<void(std::span<const uint8_t> block)>;

class IAudioEngine {
 public:
  virtual ~IAudioEngine() = default;

  virtual int GetListenCodec() const = 0;  // -1: not listening
  virtual int GetTalkCodec() const = 0;    // -1: not talking
  // Stops any player and remembers where the next one plays; the first frame opens it.
  virtual void StartListen(HWND hWnd, int nDevice) = 0;
  // Decodes and queues one audio frame. The first frame after a stop fixes the codec until the next
  // stop. False when the frame is empty, no player could be opened or decoding threw.
  virtual bool Play(std::span<const uint8_t> data, int nCodec) = 0;
  virtual void StopListen() = 0;
  virtual void SetSendCallback(AudioSendFn fnSend) = 0;
  // Stops talking and remembers the microphone (-1: the first that opens).
  virtual void SetRecorderDevice(int nDevice) = 0;
  virtual bool StartTalk(int nCodec) = 0;
  virtual void StopTalk() = 0;

  // Local volume, 0..VOLUME_MAX (see SoundDevice.h). The speaker is the player's output (while
  // nothing plays, the output the listen device names), the microphone the recorder's input likewise.
  virtual bool OpenSpeakerVolume() = 0;
  virtual uint32_t GetSpeakerVolume() = 0;
  virtual bool SetSpeakerVolume(uint32_t dwVolume) = 0;
  virtual void CloseSpeakerVolume() = 0;
  virtual bool OpenMicVolume() = 0;
  virtual uint32_t GetMicVolume() = 0;
  virtual bool SetMicVolume(uint32_t dwVolume) = 0;
  virtual void CloseMicVolume() = 0;
};

// The process-wide engine of the current application context, created on first use.
IAudioEngine& GetAudioEngine();

// Talk codec of a camera type: mu-law for types 20, 21, 22 and 30, AAC for the others.
int TalkCodecForCameraType(uint32_t dwCameraType);
// The microphone switch: on, talk through the first microphone that opens in the camera's codec;
// off, stop talking. Returns whether talking is now in the requested state.
bool SwitchMicrophone(IAudioEngine& engine, bool bSpeakToCam, uint32_t dwCameraType);
