#pragma once
// The media side of a simulated camera: the live stream a client asks for with the start-video
// command, the playback stream the record queries start and control, the talk data clients send,
// and the files of what was sent. Streams go to the address and port the client names, or to the
// media group when the camera's route is multicast.
#include <cstdint>
#include <fstream>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "DownloadStream.h"
#include "MediaDump.h"
#include "MediaStream.h"
#include "OutgoingDatagram.h"
#include "RecordQuery.h"
#include "Scenario.h"
#include "Stats.h"

namespace camsim {

class CSimMedia {
 public:
  // Loads the camera's media files; throws CScenarioError.
  explicit CSimMedia(const CameraConfig& config);

  // The start-video command for the camera or a child (id): stream kind 0 starts the live stream to
  // the address and port; kinds 1 and 2 name where the playbacks go. A repeat keeps the running
  // stream going for another stream time. Called only for a request whose proof was accepted: until
  // the next stop it also opens the id's playbacks and downloads (see OnPlayback).
  void StartVideo(const CameraId& id, uint32_t dwAddress, uint16_t usPort, uint8_t byKind, uint64_t uNow_ms);
  // An accepted stop for the camera or a child (id): every stream stops.
  void StopVideo(const CameraId& id);
  // A stream control of the record protocol from a client at that route. A camera that checks
  // proofs starts a playback or download of an id only after an accepted start-video request for
  // it; otherwise it tells the client at once that the stream has ended.
  void OnPlayback(const PlaybackRequest& request, const RecordPeer& peer, uint32_t dwClientAddress,
                  uint64_t uNow_ms);
  // The client's acknowledgement of download sub-packets.
  void OnDownloadAck(std::span<const uint32_t> sendSeqs, uint32_t dwMaxContinuousAck);
  // A start or stop request refused for its proof.
  void CountWrongProof() { ++m_counters.uWrongProofs; }
  // Talk data (the codec bytes of one talk packet).
  void TakeTalk(std::span<const uint8_t> data);

  // The datagrams due now.
  std::vector<OutgoingDatagram> TakeDue(uint64_t uNow_ms);
  std::optional<uint64_t> NextDue_ms() const;
  // Clients whose playback or download has ended by itself since the last call.
  std::vector<RecordPeer> TakeFinishedPlaybacks() { return std::exchange(m_finished, {}); }
  const MediaCounters& Counters() const { return m_counters; }

 private:
  struct Destination {
    uint32_t dwAddress = 0;
    uint16_t usPort = 0;
  };
  struct ActiveStream {
    CMediaStream stream;
    Destination destination;
    RecordPeer peer;  // playback: whom to tell when it ends
  };

  Destination Route(Destination requested, uint16_t usGroupPort) const;
  bool IsOpenedByStart(const CameraId& id) const;
  void StartPlayback(const PlaybackRequest& request, const RecordPeer& peer, uint32_t dwClientAddress,
                     uint64_t uNow_ms);
  void StartDownload(const PlaybackRequest& request, const RecordPeer& peer, uint32_t dwClientAddress,
                     uint64_t uNow_ms);
  void PumpDownload(uint64_t uNow_ms, std::vector<OutgoingDatagram>& out);
  void Send(ActiveStream& active, const StreamFrame& frame, std::vector<OutgoingDatagram>& out);
  void Pump(std::optional<ActiveStream>& active, uint64_t uNow_ms, std::vector<OutgoingDatagram>& out);

  std::string m_szLabel;
  MediaConfig m_config;
  std::vector<RecordingConfig> m_recordings;
  bool m_bChecksProofs;                // the camera has a password
  std::set<CameraId> m_openedByStart;  // ids with an accepted start since their last stop
  std::shared_ptr<const MediaContent> m_content;
  CMediaDump m_dump;
  std::ofstream m_talk;
  std::optional<ActiveStream> m_live;
  std::optional<ActiveStream> m_playback;
  bool m_bSecondPlayback = false;                   // set-up flag 1: the second playback port
  std::optional<Destination> m_playbackTargets[2];  // named by start-video kinds 1 and 2
  std::optional<Destination> m_downloadTargets[2];  // the same kinds with the download ports
  struct ActiveDownload {
    CDownloadStream stream;
    Destination destination;
    RecordPeer peer;
    uint16_t usSegmentSeq = 0;
  };
  std::optional<ActiveDownload> m_download;
  uint32_t m_uDownloads = 0;  // streams started: the silence acts on the first
  std::ofstream m_downloadDump;
  std::vector<OutgoingDatagram> m_pending;  // next-frame pictures
  std::vector<RecordPeer> m_finished;
  MediaCounters m_counters;
};

}  // namespace camsim
