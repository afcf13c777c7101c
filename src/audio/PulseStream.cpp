/*
 * Opens one PulseAudio playback or record stream: Open makes a fresh connection and ring, lists
 * the devices, and tries candidate device names in order through ConnectTo until one stream
 * reaches the ready state. Close drops the stream under the connection's lock before the
 * connection, and with it the sound thread, is destroyed.
 */
#include "audio/PulseStream.h"

#include <vector>

#include "log/DebugLog.h"

bool CPulseStream::Open(int nDevice, const PcmFormat& format, pa_stream_request_cb_t pfnRequest,
                        void* pUser) {
  Close();
  if (!format.IsValid()) return false;
  m_format = format;
  // Ring size example: 8000 Hz 16-bit mono gives 1000-byte chunks, so with 2 ring chunks the ring
  // holds 1000 × 4 × 2 = 8000 bytes.
  m_ring.emplace(format.ChunkBytes() * SOUND_BUFFER_CHUNKS * m_nRingChunks);
  m_pConnection = std::make_unique<CPulseConnection>();
  const bool bPlayback = m_enDirection == Direction::Playback;
  if (!m_pConnection->Connect(bPlayback ? "Velmora player" : "Velmora recorder")) {
    Close();
    return false;
  }
  {
    CPulseConnection::CLock lock(*m_pConnection);
    const std::vector<PulseDevice> devices =
        bPlayback ? m_pConnection->ListOutputs() : m_pConnection->ListInputs();
    std::vector<std::string> candidates;
    // An empty name stands for the server's default in ConnectTo; an index past the list leaves no
    // candidate, and Open fails.
    if (nDevice < 0) {
      // The server's default sink or source, as the user chose it there; the listed devices only
      // when the default cannot be opened.
      candidates.emplace_back();
      for (const PulseDevice& device : devices) candidates.push_back(device.szName);
    } else if (static_cast<size_t>(nDevice) < devices.size()) {
      candidates.push_back(devices[static_cast<size_t>(nDevice)].szName);
    }
    for (const std::string& szDevice : candidates) {
      if (ConnectTo(szDevice, pfnRequest, pUser)) return true;
    }
  }
  VLOG(2, "CPulseStream::Open: no %s device opens (index %d)", bPlayback ? "output" : "input", nDevice);
  Close();
  return false;
}

bool CPulseStream::ConnectTo(const std::string& szDevice, pa_stream_request_cb_t pfnRequest, void* pUser) {
  pa_sample_spec spec{};
  spec.format = m_format.usBitsPerSample == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
  spec.rate = m_format.ulSampleRate;
  spec.channels = static_cast<uint8_t>(m_format.usChannels);
  m_pStream = pa_stream_new(m_pConnection->Context(), "Velmora sound", &spec, nullptr);
  if (!m_pStream) return false;
  pa_stream_set_state_callback(
      m_pStream, [](pa_stream*, void* pConnection) { static_cast<CPulseConnection*>(pConnection)->Signal(); },
      m_pConnection.get());
  const auto uChunk = static_cast<uint32_t>(m_format.ChunkBytes());
  pa_buffer_attr attr{};
  // The -1 values let the server pick the maximum length and prebuffering; the target length is
  // four chunks, and write requests and record fragments are one chunk each.
  attr.maxlength = static_cast<uint32_t>(-1);
  attr.tlength = uChunk * SOUND_BUFFER_CHUNKS;
  attr.prebuf = static_cast<uint32_t>(-1);
  attr.minreq = uChunk;
  attr.fragsize = uChunk;
  const char* pszDevice = szDevice.empty() ? nullptr : szDevice.c_str();
  int nResult;
  if (m_enDirection == Direction::Playback) {
    pa_stream_set_write_callback(m_pStream, pfnRequest, pUser);
    nResult = pa_stream_connect_playback(m_pStream, pszDevice, &attr, PA_STREAM_NOFLAGS, nullptr, nullptr);
  } else {
    pa_stream_set_read_callback(m_pStream, pfnRequest, pUser);
    nResult = pa_stream_connect_record(m_pStream, pszDevice, &attr, PA_STREAM_NOFLAGS);
  }
  const bool bReady = nResult == 0 &&
                      m_pConnection->WaitUntil(
                          [this] {
                            const pa_stream_state_t enState = pa_stream_get_state(m_pStream);
                            return enState == PA_STREAM_READY || !PA_STREAM_IS_GOOD(enState);
                          },
                          CPulseConnection::TIMEOUT_MS) &&
                      pa_stream_get_state(m_pStream) == PA_STREAM_READY;
  // Each failed candidate drops its stream so the next one starts from a null m_pStream.
  if (!bReady) {
    DropStream();
    return false;
  }
  const char* pszName = pa_stream_get_device_name(m_pStream);
  // The server's name for the device is preferred; the requested name, empty for the default, is
  // only a fallback.
  m_szDevice = pszName ? pszName : szDevice;
  return true;
}

// Callbacks are cleared before disconnecting so none reaches the user pointer afterwards; callers
// hold the connection lock.
void CPulseStream::DropStream() {
  if (!m_pStream) return;
  pa_stream_set_state_callback(m_pStream, nullptr, nullptr);
  pa_stream_set_write_callback(m_pStream, nullptr, nullptr);
  pa_stream_set_read_callback(m_pStream, nullptr, nullptr);
  pa_stream_disconnect(m_pStream);
  pa_stream_unref(m_pStream);
  m_pStream = nullptr;
}

void CPulseStream::Close() {
  if (m_pStream) {
    CPulseConnection::CLock lock(*m_pConnection);
    DropStream();
  }
  // The ring is released only after the sound thread has stopped, so no callback can still touch
  // it.
  m_pConnection.reset();  // stops the sound thread
  m_szDevice.clear();
  m_ring.reset();
}
