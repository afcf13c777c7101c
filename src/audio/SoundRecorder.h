#pragma once
// PCM recorder on a PulseAudio input. The sound thread appends what the server captures to a
// four-second ring and wakes the recorder's hidden window; that window's 25 ms timer hands the
// ring to the data sink in blocks of RECORD_BLOCK_BYTES, always on the event-loop thread.
#include "audio/PulseStream.h"
#include "audio/SoundDevice.h"
#include "platform/EventLoop.h"

class CSoundRecorder final : public ISoundRecorder, private IMessageTarget {
 public:
  CSoundRecorder(CEventLoop& loop, IRecordDataSink& sink)
      : m_loop(loop), m_sink(sink), m_stream(CPulseStream::Direction::Record, CAPTURE_RING_BUFFERS) {}
  ~CSoundRecorder() override { Close(); }

  // The sink must not destroy the recorder from inside its callback.
  bool Open(int nDevice, uint32_t ulSampleRate, uint16_t usBits, uint16_t usChannels) override;
  void Close() override;
  std::string DeviceName() const override { return m_stream.DeviceName(); }

  static constexpr size_t CAPTURE_RING_BUFFERS = 16;  // 4 seconds
  static constexpr uintptr_t TIMER_ID = 101;
  static constexpr uint32_t TIMER_PERIOD_MS = 25;

 private:
  static void OnReadReady(pa_stream* pStream, size_t nBytes, void* pUser);
  LRESULT OnMessage(HWND hWnd, UINT uMsg, WPARAM wParam, LPARAM lParam) override;
  void DeliverBlocks();

  CEventLoop& m_loop;
  IRecordDataSink& m_sink;
  CPulseStream m_stream;
  HWND m_hWnd = NULL_HWND;
  uint8_t m_block[RECORD_BLOCK_BYTES];
};
