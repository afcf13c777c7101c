#pragma once
// A camera's media, loaded once from its files: the video units with their mode, the audio blocks
// with theirs, and the frame rate.
#include <cstdint>
#include <memory>

#include "MediaConfig.h"
#include "MediaUnits.h"

namespace camsim {

struct MediaContent {
  std::vector<VideoUnit> video;
  uint8_t byVideoMode = 0;
  AudioTrack audio;
  uint8_t byAudioMode = 0;
  uint32_t uFrameRate = 25;

  bool HasVideo() const { return !video.empty(); }
  bool HasAudio() const { return !audio.units.empty(); }
};

// The camera's media, or null when it has neither video nor audio. The codec comes from the file
// name: .h264/.264 H.264, .m4v MPEG-4; .gsm, .aac, .ulaw/.mulaw. Throws CScenarioError naming the
// file on an unknown extension, a mode that does not fit the codec, or a malformed file.
std::shared_ptr<const MediaContent> LoadMediaContent(const MediaConfig& config);

}  // namespace camsim
