/*
 * Runs a camera's media streams: at most one live stream, one playback and one download at a time.
 * StartVideo records where each kind should go and marks the id as opened. OnPlayback reacts to
 * record-stream control forwarded from the record queries and starts or steers a playback or a
 * download. TakeDue first sends frames queued by single-frame steps, then pumps each stream into
 * segmented datagrams. Peers whose playback or download has ended are collected in m_finished so
 * the record side can answer them.
 */
#include "SimMedia.h"

#include "MediaFrames.h"
#include "ScenarioValues.h"
#include "SimLog.h"
#include "SimOnline.h"

namespace camsim {
namespace {

constexpr uint32_t kMediaGroup = 0xEC050715;  // 236.5.7.21
constexpr uint16_t kLiveGroupPort = 8100;
constexpr uint16_t kPlaybackGroupPorts[2] = {8104, 8108};
constexpr uint16_t kPlaybackPorts[2] = {8106, 8110};
constexpr uint16_t kDownloadPorts[2] = {8107, 8111};
constexpr uint16_t kDownloadGroupPort = 8105;
constexpr uint32_t kRecordModeDownload = 4;
constexpr uint8_t kKindPlayback = 1;
constexpr uint8_t kKindSecondPlayback = 2;

}  // namespace

// Proofs are checked only when the camera has a password. The download dump is truncated here, and
// a failure throws so the scenario does not start.
CSimMedia::CSimMedia(const CameraConfig& config)
    : m_szLabel(config.szLabel),
      m_config(config.media),
      m_recordings(config.recordings),
      m_bChecksProofs(config.password.has_value()),
      m_content(LoadMediaContent(config.media)),
      m_dump(config.media.szDumpVideo, config.media.szDumpAudio) {
  if (!m_config.download.szDump.empty()) {
    m_downloadDump.open(m_config.download.szDump, std::ios::binary | std::ios::trunc);
    if (!m_downloadDump) throw CScenarioError("cannot create " + m_config.download.szDump);
  }
}

// In multicast mode the requested address is ignored and every stream goes to the group on the
// port given for its kind.
CSimMedia::Destination CSimMedia::Route(Destination requested, uint16_t usGroupPort) const {
  if (m_config.enRoute == EMediaRoute::Multicast) return {kMediaGroup, usGroupPort};
  return requested;
}

// Without a password any id may start a record stream. With one, the id needs an accepted start
// video since its last stop.
bool CSimMedia::IsOpenedByStart(const CameraId& id) const {
  return !m_bChecksProofs || m_openedByStart.contains(id);
}

void CSimMedia::StartVideo(const CameraId& id, uint32_t dwAddress, uint16_t usPort, uint8_t byKind,
                           uint64_t uNow_ms) {
  // The id is opened for every kind, so a playback-kind start only prepares a later record stream
  // and sends nothing itself.
  m_openedByStart.insert(id);
  const uint64_t uEnd_ms = uNow_ms + uint64_t{m_config.uStreamTime_s} * 1000;
  if (byKind == kKindPlayback || byKind == kKindSecondPlayback) {
    int nSlot = byKind == kKindSecondPlayback ? 1 : 0;
    // For example, kind 2 with port 8111 sets the second download target; any other port sets the
    // second playback target instead.
    if (usPort == kDownloadPorts[nSlot]) {
      m_downloadTargets[nSlot] = Route({dwAddress, usPort}, kDownloadGroupPort);
      return;
    }
    m_playbackTargets[nSlot] = Route({dwAddress, usPort}, kPlaybackGroupPorts[nSlot]);
    if (m_playback) m_playback->stream.ExtendTo(uEnd_ms);
    return;
  }
  if (!m_content) {
    LogVerbose("%s: start video: the camera has no media to send", m_szLabel.c_str());
    return;
  }
  Destination destination = Route({dwAddress, usPort}, kLiveGroupPort);
  // A repeated start to the same destination for the same id extends the running stream; any other
  // start replaces it.
  if (m_live && m_live->destination.dwAddress == destination.dwAddress &&
      m_live->destination.usPort == destination.usPort && m_live->stream.Id() == id) {
    m_live->stream.ExtendTo(uEnd_ms);
    return;
  }
  m_live.emplace(ActiveStream{CMediaStream(m_content, id, uNow_ms, uEnd_ms), destination, {}});
  LogVerbose("%s: live stream to %s:%u", m_szLabel.c_str(), FormatAddress(destination.dwAddress).c_str(),
             destination.usPort);
}

void CSimMedia::StopVideo(const CameraId& id) {
  // Stop closes this id but ends the live stream and the playback whatever id they carry; a
  // download keeps running.
  m_openedByStart.erase(id);
  if (m_live || m_playback) LogVerbose("%s: streams stopped", m_szLabel.c_str());
  m_live.reset();
  m_playback.reset();
}

void CSimMedia::OnDownloadAck(std::span<const uint32_t> sendSeqs, uint32_t dwMaxContinuousAck) {
  if (m_download) m_download->stream.OnAck(sendSeqs, dwMaxContinuousAck);
}

// A download goes where start video named the download port, else to the client's address on the
// first download port (or the group).
void CSimMedia::StartDownload(const PlaybackRequest& request, const RecordPeer& peer,
                              uint32_t dwClientAddress, uint64_t uNow_ms) {
  m_download.reset();
  // A download covers every recorded stretch; the requested start and end are applied by
  // CRecordedFrames.
  std::vector<RecordTimeRange> stretches = RecordedStretches(m_recordings, 0, 0xFFFFFFFF);
  if (!m_content) {
    LogVerbose("%s: nothing to download", m_szLabel.c_str());
    m_finished.push_back(peer);
    return;
  }
  int nSlot = m_bSecondPlayback ? 1 : 0;
  Destination destination =
      m_downloadTargets[nSlot].value_or(Route({dwClientAddress, kDownloadPorts[nSlot]}, kDownloadGroupPort));
  DownloadConfig config = m_config.download;
  // Only the first download of this camera keeps the configured silence.
  if (m_uDownloads++ > 0) config.uSilence_s = 0;
  uint32_t uSeed = 0;
  // The id bytes are hashed with multiplier 31 and the download count is added: id bytes 0,0,0,1
  // give 1, and on the first download the seed is 2.
  for (uint8_t byte : peer.id) uSeed = uSeed * 31 + byte;
  m_download.emplace(ActiveDownload{
      CDownloadStream(
          CRecordedFrames(m_content, peer.id, std::move(stretches), request.dwStart, request.dwEnd), config,
          uNow_ms, uSeed + m_uDownloads, m_downloadDump.is_open() ? &m_downloadDump : nullptr),
      destination, peer, 0});
  LogVerbose("%s: download %u..%u to %s:%u", m_szLabel.c_str(), request.dwStart, request.dwEnd,
             FormatAddress(destination.dwAddress).c_str(), destination.usPort);
}

void CSimMedia::PumpDownload(uint64_t uNow_ms, std::vector<OutgoingDatagram>& out) {
  if (!m_download) return;
  for (const auto& datagram : m_download->stream.TakeDue(uNow_ms)) {
    // The pre-increment makes the first segment sequence 1, and the count runs on across every
    // datagram of the download.
    for (auto& segment : SegmentFrame(datagram, ++m_download->usSegmentSeq)) {
      out.push_back({std::move(segment), m_download->destination.dwAddress, m_download->destination.usPort});
      ++m_counters.uDatagrams;
    }
  }
  if (!m_download->stream.IsFinished()) return;
  LogVerbose("%s: download sent and acknowledged", m_szLabel.c_str());
  // A finished download is reported to the record side only when bFinish is configured.
  if (m_config.download.bFinish) m_finished.push_back(m_download->peer);
  m_download.reset();
}

void CSimMedia::OnPlayback(const PlaybackRequest& request, const RecordPeer& peer, uint32_t dwClientAddress,
                           uint64_t uNow_ms) {
  switch (request.byCode) {
    case kRecordSetupA:
    case kRecordSetupB:
      // A value of 1 selects the second port slot for the next start; any other value selects the
      // first.
      m_bSecondPlayback = request.dwValue == 1;
      return;
    case kRecordStart:
      if (!IsOpenedByStart(peer.id)) {
        LogVerbose("%s: record stream mode %u refused: no accepted start video for the id", m_szLabel.c_str(),
                   request.dwValue);
        // A refused start is still marked finished, so the client still receives a record answer.
        m_finished.push_back(peer);
        return;
      }
      if (request.dwValue == kRecordModeDownload)
        StartDownload(request, peer, dwClientAddress, uNow_ms);
      else
        StartPlayback(request, peer, dwClientAddress, uNow_ms);
      return;
    case kRecordStop:
      if (m_download) LogVerbose("%s: download stopped", m_szLabel.c_str());
      m_download.reset();
      // Stop ends the download and then falls through to the second switch, which also ends a
      // playback.
      break;
    case kRecordSound:
      if (m_playback) m_playback->stream.SetSound(request.dwValue != 0);
      return;
    default:
      break;
  }
  // Pause, resume, speed, next frame and stop all need a running playback.
  if (!m_playback) {
    LogVerbose("%s: record stream control 0x%02X without a playback", m_szLabel.c_str(), request.byCode);
    return;
  }
  CMediaStream& stream = m_playback->stream;
  switch (request.byCode) {
    case kRecordStop:
      LogVerbose("%s: playback stopped", m_szLabel.c_str());
      m_playback.reset();
      break;
    case kRecordPause:
      stream.Pause();
      break;
    case kRecordResume:
      stream.Resume(uNow_ms);
      break;
    case kRecordSpeed:
      stream.SetSpeed(request.bySpeed, uNow_ms);
      break;
    case kRecordNextFrame:
      // A stepped frame is queued in m_pending and goes out on the next TakeDue; NextDue_ms
      // reports 0 while it waits.
      if (auto frame = stream.NextFrame()) Send(*m_playback, *frame, m_pending);
      break;
    default:
      break;
  }
}

void CSimMedia::StartPlayback(const PlaybackRequest& request, const RecordPeer& peer,
                              uint32_t dwClientAddress, uint64_t uNow_ms) {
  // The current playback is dropped before the mode check, so even a mode that is not simulated
  // stops it.
  m_playback.reset();
  if (request.dwValue != kRecordModePlayback) {
    LogVerbose("%s: record stream mode %u is not simulated", m_szLabel.c_str(), request.dwValue);
    return;
  }
  std::vector<RecordTimeRange> stretches = RecordedStretches(m_recordings, request.dwStart, request.dwEnd);
  // An empty time range is answered as finished at once, just like a camera with no media.
  if (!m_content || stretches.empty()) {
    LogVerbose("%s: nothing to play back from %u", m_szLabel.c_str(), request.dwStart);
    m_finished.push_back(peer);
    return;
  }
  int nSlot = m_bSecondPlayback ? 1 : 0;
  Destination destination = m_playbackTargets[nSlot].value_or(
      Route({dwClientAddress, kPlaybackPorts[nSlot]}, kPlaybackGroupPorts[nSlot]));
  const uint64_t uEnd_ms = uNow_ms + uint64_t{m_config.uStreamTime_s} * 1000;
  m_playback.emplace(ActiveStream{CMediaStream(m_content, peer.id, uNow_ms, uEnd_ms, std::move(stretches)),
                                  destination, peer});
  m_playback->stream.SetSpeed(request.bySpeed, uNow_ms);
  LogVerbose("%s: playback from %u at speed %u to %s:%u", m_szLabel.c_str(), request.dwStart, request.bySpeed,
             FormatAddress(destination.dwAddress).c_str(), destination.usPort);
}

void CSimMedia::TakeTalk(std::span<const uint8_t> data) {
  ++m_counters.uTalkPackets;
  m_counters.uTalkBytes += static_cast<uint32_t>(data.size());
  // Talk packets are counted even without a talk file. The file opens lazily in append mode, and
  // after a failed open the next packet tries again.
  if (m_config.szTalkFile.empty()) return;
  if (!m_talk.is_open()) {
    m_talk.open(m_config.szTalkFile, std::ios::binary | std::ios::app);
    if (!m_talk) {
      LogError("%s: cannot open the talk file %s", m_szLabel.c_str(), m_config.szTalkFile.c_str());
      return;
    }
  }
  m_talk.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
  m_talk.flush();
}

void CSimMedia::Send(ActiveStream& active, const StreamFrame& frame, std::vector<OutgoingDatagram>& out) {
  // The frame is counted once, and every segment it is split into is counted as a datagram.
  m_dump.Write(frame);
  ++m_counters.uFrames;
  for (auto& segment : SegmentFrame(frame.frame, active.stream.NextSegmentSequence())) {
    out.push_back({std::move(segment), active.destination.dwAddress, active.destination.usPort});
    ++m_counters.uDatagrams;
  }
}

void CSimMedia::Pump(std::optional<ActiveStream>& active, uint64_t uNow_ms,
                     std::vector<OutgoingDatagram>& out) {
  if (!active) return;
  for (const StreamFrame& frame : active->stream.TakeDue(uNow_ms)) Send(*active, frame, out);
  if (!active->stream.IsFinished()) return;
  // Only a playback reports its peer as finished; a live stream simply ends.
  if (active->stream.IsPlayback()) m_finished.push_back(active->peer);
  LogVerbose("%s: %s stream ended", m_szLabel.c_str(), active->stream.IsPlayback() ? "playback" : "live");
  active.reset();
}

std::vector<OutgoingDatagram> CSimMedia::TakeDue(uint64_t uNow_ms) {
  // The output order is queued step frames first, then live, playback and download.
  std::vector<OutgoingDatagram> out = std::exchange(m_pending, {});
  Pump(m_live, uNow_ms, out);
  Pump(m_playback, uNow_ms, out);
  PumpDownload(uNow_ms, out);
  return out;
}

std::optional<uint64_t> CSimMedia::NextDue_ms() const {
  // Zero means the queued frames are due immediately.
  if (!m_pending.empty()) return 0;
  std::optional<uint64_t> due;
  for (const auto* active : {&m_live, &m_playback}) {
    if (!*active) continue;
    auto next = (*active)->stream.NextDue_ms();
    if (next && (!due || *next < *due)) due = next;
  }
  if (m_download) {
    // Unlike the other streams, a download needs the current time to tell when it is next due.
    auto next = m_download->stream.NextDue_ms(SteadyNow_ms());
    if (next && (!due || *next < *due)) due = next;
  }
  return due;
}

}  // namespace camsim
