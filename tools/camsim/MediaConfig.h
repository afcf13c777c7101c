#pragma once
// What a camera streams when a client asks for its media: the video and audio files and their
// modes, the frame rate, the route, the time limit; where it writes what it sent and the talk it
// heard; its RTSP server. Keys are listed in docs/camsim.md.
#include <cstdint>
#include <string>
#include <string_view>

namespace camsim {

enum class EMediaRoute { Unicast, Multicast };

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
};

// Returns false for a key that is not a media key; throws CScenarioError for a bad value.
bool ApplyMediaKey(MediaConfig& config, std::string_view key, std::string_view value);
// Relative media file names are taken from the media folder.
void ResolveMediaPaths(MediaConfig& config, const std::string& szMediaDir);

}  // namespace camsim
