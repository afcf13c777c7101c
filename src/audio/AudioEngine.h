#pragma once
// The audio engine: one player and one recorder at a time, the codecs they need and the buffers
// all decoding and encoding work in, allocated once with the engine.
#include <memory>

#include "audio/AacCodec.h"
#include "audio/GsmCodec.h"
#include "audio/IAudioEngine.h"
#include "audio/SoundDevice.h"
#include "platform/EventLoop.h"

enum AudioCodec : int {
  AUDIO_CODEC_NONE = -1,
  AUDIO_CODEC_GSM = 0,
  AUDIO_CODEC_AAC = 1,
  AUDIO_CODEC_ULAW = 2,
};

class CAudioEngine final : public IAudioEngine, private IRecordDataSink {
 public:
  // The loop's clock times the waits between attempts to open a player that failed to open.
  CAudioEngine(ISoundDevices& devices, const CEventLoop& clock) : m_devices(devices), m_clock(clock) {}
  ~CAudioEngine() override;
  CAudioEngine(const CAudioEngine&) = delete;
  CAudioEngine& operator=(const CAudioEngine&) = delete;

  int GetListenCodec() const override { return m_nListenCodec; }
  int GetTalkCodec() const override { return m_nTalkCodec; }
  void StartListen(HWND hWnd, int nDevice) override;
  bool Play(std::span<const uint8_t> data, int nCodec) override;
  void StopListen() override;
  void SetSendCallback(AudioSendFn fnSend) override { m_fnSend = std::move(fnSend); }
  void SetRecorderDevice(int nDevice) override;
  bool StartTalk(int nCodec) override;
  void StopTalk() override;

  bool OpenSpeakerVolume() override;
  uint32_t GetSpeakerVolume() override;
  bool SetSpeakerVolume(uint32_t dwVolume) override;
  void CloseSpeakerVolume() override { m_pSpeakerVolume.reset(); }
  bool OpenMicVolume() override;
  uint32_t GetMicVolume() override;
  bool SetMicVolume(uint32_t dwVolume) override;
  void CloseMicVolume() override { m_pMicVolume.reset(); }

  // The recorder's blocks, encoded in the talk codec and handed to the send callback.
  void OnCapturedBlock(std::span<const uint8_t> pcm) override;

  static constexpr size_t PCM_WORK_BYTES = 8192;
  static constexpr size_t GSM_TALK_FRAMES = 3;
  static constexpr size_t ULAW_TALK_BYTES = 2048;
  // After a player fails to open, frames are dropped without a new attempt for this long; the wait
  // doubles with each failure up to the longest, and a new listen or an open player resets it.
  static constexpr uint64_t FIRST_RETRY_MS = 1000;
  static constexpr uint64_t LONGEST_RETRY_MS = 30000;

 private:
  bool PreparePlayer(int nCodec);
  // Opens the player of the listen device; on failure listening stops.
  bool OpenPlayer(uint32_t ulSampleRate, uint16_t usChannels);
  // False when the player the frame needs cannot be opened.
  bool Decode(std::span<const uint8_t> data, int nCodec);
  void Encode(std::span<const uint8_t> pcm);
  void Send(const uint8_t* pData, size_t nLength);
  uint8_t* WorkBytes() { return reinterpret_cast<uint8_t*>(m_pcmWork); }

  ISoundDevices& m_devices;
  const CEventLoop& m_clock;
  uint64_t m_uRetryWait_ms = 0;  // 0: no failure since the last listen start or open player
  uint64_t m_uRetryAt_ms = 0;
  HWND m_hPlayerWnd = NULL_HWND;
  int m_nPlayerDevice = SOUND_DEVICE_AUTO;
  int m_nRecorderDevice = SOUND_DEVICE_AUTO;
  int16_t m_pcmWork[PCM_WORK_BYTES / sizeof(int16_t)];
  uint8_t m_gsmTalkOut[GSM_TALK_FRAMES * GSM_FRAME_BYTES];
  uint8_t m_aacTalkOut[AAC_ENCODE_OUTPUT_BYTES];
  uint8_t m_ulawTalkOut[ULAW_TALK_BYTES];
  int m_nListenCodec = AUDIO_CODEC_NONE;
  int m_nTalkCodec = AUDIO_CODEC_NONE;
  std::unique_ptr<CGsmCodec> m_pGsmDecoder;
  std::unique_ptr<CGsmCodec> m_pGsmEncoder;
  std::unique_ptr<CAacCodec> m_pAacDecoder;
  std::unique_ptr<CAacCodec> m_pAacEncoder;
  std::unique_ptr<ISoundPlayer> m_pPlayer;
  std::unique_ptr<ISoundRecorder> m_pRecorder;
  AudioSendFn m_fnSend;
  std::unique_ptr<IVolumeControl> m_pSpeakerVolume;
  std::unique_ptr<IVolumeControl> m_pMicVolume;
};
