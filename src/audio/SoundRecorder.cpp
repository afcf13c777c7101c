#include "audio/SoundRecorder.h"

#include <algorithm>

bool CSoundRecorder::Open(int nDevice, uint32_t ulSampleRate, uint16_t usBits, uint16_t usChannels) {
  Close();
  m_hWnd = m_loop.CreateWindow(this);
  m_loop.SetTimer(m_hWnd, TIMER_ID, TIMER_PERIOD_MS);
  if (m_stream.Open(nDevice, PcmFormat{ulSampleRate, usBits, usChannels}, OnReadReady, this)) return true;
  Close();
  return false;
}

void CSoundRecorder::Close() {
  m_stream.Close();  // the sound thread has ended when this returns
  if (m_hWnd != NULL_HWND) {
    m_loop.KillTimer(m_hWnd, TIMER_ID);
    m_loop.DestroyWindow(m_hWnd);  // wake-ups still queued for it are dropped
    m_hWnd = NULL_HWND;
  }
}

// Sound thread: moves everything captured into the ring (a gap in the capture becomes silence)
// and wakes the window at once rather than at its next tick.
void CSoundRecorder::OnReadReady(pa_stream* pStream, size_t /*nBytes*/, void* pUser) {
  static const uint8_t silence[4096] = {};
  auto* pThis = static_cast<CSoundRecorder*>(pUser);
  bool bCaptured = false;
  while (pa_stream_readable_size(pStream) > 0) {
    const void* pData = nullptr;
    size_t nLength = 0;
    if (pa_stream_peek(pStream, &pData, &nLength) < 0 || nLength == 0) break;
    {
      std::lock_guard lock(pThis->m_stream.RingMutex());
      CRingBuffer& ring = pThis->m_stream.Ring();
      if (pData) {
        ring.Append(static_cast<const uint8_t*>(pData), nLength);
      } else {
        for (size_t nDone = 0; nDone < nLength; nDone += sizeof silence)
          ring.Append(silence, std::min(sizeof silence, nLength - nDone));
      }
    }
    pa_stream_drop(pStream);
    bCaptured = true;
  }
  if (bCaptured) pThis->m_loop.PostMessage(pThis->m_hWnd, WM_TIMER, TIMER_ID, 0);
}

LRESULT CSoundRecorder::OnMessage(HWND /*hWnd*/, UINT uMsg, WPARAM wParam, LPARAM /*lParam*/) {
  if (uMsg == WM_TIMER && wParam == TIMER_ID) DeliverBlocks();
  return 0;
}

void CSoundRecorder::DeliverBlocks() {
  while (m_stream.IsOpen()) {
    {
      std::lock_guard lock(m_stream.RingMutex());
      if (m_stream.Ring().Count() < RECORD_BLOCK_BYTES) return;
      m_stream.Ring().Read(m_block, RECORD_BLOCK_BYTES);
    }
    m_sink.OnCapturedBlock(m_block);
  }
}
