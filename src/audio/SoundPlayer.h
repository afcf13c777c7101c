#pragma once
// PCM player on a PulseAudio output. The engine queues sound into a one-second ring on the
// event-loop thread; the sound thread takes it from there as the server asks for more and plays
// silence for whatever the ring cannot supply.
#include "audio/PulseStream.h"
#include "audio/SoundDevice.h"

class CSoundPlayer final : public ISoundPlayer {
 public:
  CSoundPlayer() : m_stream(CPulseStream::Direction::Playback, PLAYBACK_RING_BUFFERS) {}
  ~CSoundPlayer() override { Close(); }

  bool Open(HWND hWnd, int nDevice, uint32_t ulSampleRate, uint16_t usBits, uint16_t usChannels) override;
  void Write(std::span<const uint8_t> pcm) override;
  void Close() override { m_stream.Close(); }
  std::string DeviceName() const override { return m_stream.DeviceName(); }

  static constexpr size_t PLAYBACK_RING_BUFFERS = 4;  // 1 second

 private:
  static void OnWriteRequest(pa_stream* pStream, size_t nBytes, void* pUser);

  CPulseStream m_stream;
};
