#pragma once
// The part that the PulseAudio player and recorder share: a connection, one stream on it, the
// ring buffer that the sound thread and the event-loop thread exchange under a mutex, and the
// device choice (an index into the server's list, -1: each listed device in turn, then the default).
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "audio/PcmFormat.h"
#include "audio/PulseConnection.h"
#include "audio/RingBuffer.h"

class CPulseStream {
 public:
  enum class Direction { Playback, Record };

  CPulseStream(Direction enDirection, size_t nRingChunks)
      : m_enDirection(enDirection), m_nRingChunks(nRingChunks) {}
  ~CPulseStream() { Close(); }
  CPulseStream(const CPulseStream&) = delete;
  CPulseStream& operator=(const CPulseStream&) = delete;

  // Connects and starts the stream; the callbacks run on the sound thread with the ring locked
  // by the caller of WithRing where they touch it.
  bool Open(int nDevice, const PcmFormat& format, pa_stream_request_cb_t pfnRequest, void* pUser);
  void Close();
  bool IsOpen() const { return m_pStream != nullptr; }
  const std::string& DeviceName() const { return m_szDevice; }
  const PcmFormat& Format() const { return m_format; }

  std::mutex& RingMutex() { return m_ringMutex; }
  CRingBuffer& Ring() { return *m_ring; }

 private:
  bool ConnectTo(const std::string& szDevice, pa_stream_request_cb_t pfnRequest, void* pUser);
  void DropStream();

  Direction m_enDirection;
  size_t m_nRingChunks;
  PcmFormat m_format;
  std::unique_ptr<CPulseConnection> m_pConnection;
  pa_stream* m_pStream = nullptr;
  std::string m_szDevice;
  std::mutex m_ringMutex;
  std::optional<CRingBuffer> m_ring;
};
