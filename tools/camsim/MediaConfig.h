#pragma once
// What a camera streams when a client asks for its media: the video and audio files and their
// modes, the frame rate, the route, the time limit; where it writes what it sent and the talk it
// heard; its RTSP server. Keys are listed in docs/camsim.md.
#include <cstdint>
#include <string>
#include <string_view>

namespace camsim {

enum class EMediaRoute { Unicast, Multicast };

// How the camera serves SD-card downloads, and the faults of the download stream.
struct DownloadConfig {
  uint32_t uWindow = 64;            // sub-packets unacknowledged at most
  uint32_t uResend_ms = 300;        // unacknowledged this long: sent again
  uint32_t uDatagramBytes = 16384;  // sub-packets per datagram up to this size (a bigger one alone)
  double dLoss = 0;                 // probability that a datagram is not sent
  double dDuplicate = 0;            // ... is sent twice
  double dReorder = 0;              // ... goes after the next one
  uint32_t uSilence_s = 0;          // the first stream goes silent this long ...
  uint32_t uSilenceAfter = 0;       // ... after this many sub-packets
  bool bFinish = true;              // no: the record-finish answer is never sent
  std::string szDump;               // every frame as first sent (see docs/camsim.md)
};

struct MediaConfig {
  std::string szVideoFile;  // empty: the camera sends no video
  uint8_t byVideoMode = 0;  // 0: the codec's default (0x61 for H.264, 0x51 for MPEG-4)
  std::string szAudioFile;  // empty: no audio
  uint32_t uFrameRate = 25;
  EMediaRoute enRoute = EMediaRoute::Unicast;
  uint32_t uStreamTime_s = 600;  // a stream ends by itself after this long
  std::string szDumpVideo;       // the video elementary stream as sent
  std::string szDumpAudio;       // the audio frames as sent (codec bytes only)
  std::string szTalkFile;        // talk data received from clients, appended
  uint16_t usRtspPort = 0;       // 0: no RTSP server
  std::string szRtspSize = "640x360";
  std::string szRtspAudio = "aac";
  DownloadConfig download;
};

// Returns false for a key that is not a media key; throws CScenarioError for a bad value.
bool ApplyMediaKey(MediaConfig& config, std::string_view key, std::string_view value);
// Relative media file names are taken from the media folder.
void ResolveMediaPaths(MediaConfig& config, const std::string& szMediaDir);

}  // namespace camsim
