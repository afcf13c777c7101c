#pragma once
// A sound input that is not a microphone: a sound file or a generated tone, delivered to the data
// sink in blocks of RECORD_BLOCK_BYTES at the pace of real time, from a timer of the event loop, as
// the PulseAudio recorder delivers what it captures. CFileSoundDevices records from it and plays
// through other sound devices, so the audio engine talks from a file or a tone.
#include <memory>
#include <string>
#include <vector>

#include "audio/SoundDevice.h"
#include "platform/EventLoop.h"

struct SoundSource {
  std::string szFile;                        // a sound file (see SoundFileReader.h), or empty for the tone
  double dToneHz = 0.0;                      // the tone's frequency
  static constexpr double TONE_LEVEL = 0.5;  // of full scale
};

// What the recorders of a source report to whoever made them.
struct SoundSourceState {
  bool bFinished = false;  // a file has been delivered to its end (a tone never ends)
  std::string szError;     // why the last Open failed
};

class CFileSoundRecorder final : public ISoundRecorder, private IMessageTarget {
 public:
  CFileSoundRecorder(CEventLoop& loop, IRecordDataSink& sink, const SoundSource& source,
                     std::shared_ptr<SoundSourceState> pState)
      : m_loop(loop), m_sink(sink), m_source(source), m_pState(std::move(pState)) {}
  ~CFileSoundRecorder() override { Close(); }

  // Reads the file, converted to the format, or prepares the tone; the device index is ignored.
  bool Open(int nDevice, uint32_t ulSampleRate, uint16_t usBits, uint16_t usChannels) override;
  void Close() override;
  std::string DeviceName() const override;

  static constexpr uintptr_t TIMER_ID = 102;
  static constexpr uint32_t TIMER_PERIOD_MS = 20;

 private:
  LRESULT OnMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void DeliverDue();
  void FillBlock();

  CEventLoop& m_loop;
  IRecordDataSink& m_sink;
  const SoundSource m_source;
  std::shared_ptr<SoundSourceState> m_pState;
  HWND m_hWnd = NULL_HWND;
  uint32_t m_ulSampleRate = 0;
  uint16_t m_usChannels = 0;
  std::vector<uint8_t> m_filePcm;  // the whole file, converted
  size_t m_nFileOffset = 0;
  uint64_t m_ullToneSample = 0;  // next tone sample number
  uint64_t m_startMs = 0;
  uint64_t m_ullDelivered = 0;  // bytes handed to the sink
  uint8_t m_block[RECORD_BLOCK_BYTES];
};

// Records from the sound source, plays and controls volume through the other devices.
class CFileSoundDevices final : public ISoundDevices {
 public:
  CFileSoundDevices(CEventLoop& loop, SoundSource source, std::unique_ptr<ISoundDevices> pOutputs)
      : m_loop(loop), m_source(std::move(source)), m_pOutputs(std::move(pOutputs)) {}

  std::unique_ptr<ISoundPlayer> CreatePlayer() override { return m_pOutputs->CreatePlayer(); }
  std::unique_ptr<ISoundRecorder> CreateRecorder(IRecordDataSink& sink) override;
  std::unique_ptr<IVolumeControl> CreateVolumeControl(VolumeKind enKind) override {
    return m_pOutputs->CreateVolumeControl(enKind);
  }
  const SoundSourceState& State() const { return *m_pState; }

 private:
  CEventLoop& m_loop;
  const SoundSource m_source;
  std::unique_ptr<ISoundDevices> m_pOutputs;
  std::shared_ptr<SoundSourceState> m_pState = std::make_shared<SoundSourceState>();
};
