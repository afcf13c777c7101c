/*
 * Feeds a PulseAudio playback stream from the ring of its CPulseStream. Write appends to the ring
 * under the ring mutex on the caller's thread. OnWriteRequest, registered at Open with this player
 * as user pointer, drains the ring on the sound thread.
 */
#include "audio/SoundPlayer.h"

#include <cstring>

bool CSoundPlayer::Open(HWND /*hWnd: PulseAudio needs no window*/, int nDevice, uint32_t ulSampleRate,
                        uint16_t usBits, uint16_t usChannels) {
  return m_stream.Open(nDevice, PcmFormat{ulSampleRate, usBits, usChannels}, OnWriteRequest, this);
}

void CSoundPlayer::Write(std::span<const uint8_t> pcm) {
  if (!m_stream.IsOpen()) return;
  std::lock_guard lock(m_stream.RingMutex());
  m_stream.Ring().Append(pcm.data(), pcm.size());
}

// Sound thread: fills what the server asks for from the ring, the rest with silence.
void CSoundPlayer::OnWriteRequest(pa_stream* pStream, size_t nBytes, void* pUser) {
  auto* pThis = static_cast<CSoundPlayer*>(pUser);
  // Silence for unsigned 8-bit samples is the midpoint 0x80; for wider samples it is zero.
  const uint8_t bySilence = pThis->m_stream.Format().usBitsPerSample == 8 ? 0x80 : 0;
  while (nBytes > 0) {
    void* pBuffer = nullptr;
    size_t nLength = nBytes;
    if (pa_stream_begin_write(pStream, &pBuffer, &nLength) < 0 || pBuffer == nullptr || nLength == 0) return;
    // The offered buffer may exceed the request, so only the bytes still asked for are filled.
    nLength = std::min(nLength, nBytes);
    auto* pOut = static_cast<uint8_t*>(pBuffer);
    size_t nQueued;
    {
      std::lock_guard lock(pThis->m_stream.RingMutex());
      nQueued = pThis->m_stream.Ring().Read(pOut, nLength);
    }
    // A short ring is padded: with 100 of 400 bytes queued, the last 300 bytes become silence.
    std::memset(pOut + nQueued, bySilence, nLength - nQueued);
    if (pa_stream_write(pStream, pOut, nLength, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
    nBytes -= nLength;
  }
}
