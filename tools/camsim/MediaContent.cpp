/*
 * Loads a camera's media files once into a shared MediaContent. The extension picks the codec and,
 * for audio, the mode. Each file is read whole and split into units, and a split error is rethrown
 * with the path in front.
 */
#include "MediaContent.h"

#include "MediaFrames.h"
#include "ScenarioValues.h"

namespace camsim {
namespace {

bool EndsWith(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() && ToLower(text.substr(text.size() - suffix.size())) == suffix;
}

void LoadVideo(const MediaConfig& config, MediaContent& content) {
  const std::string& path = config.szVideoFile;
  EVideoCodec enCodec;
  if (EndsWith(path, ".h264") || EndsWith(path, ".264")) {
    enCodec = EVideoCodec::H264;
  } else if (EndsWith(path, ".m4v")) {
    enCodec = EVideoCodec::Mpeg4;
  } else {
    throw CScenarioError(path + ": video files are .h264, .264 or .m4v");
  }
  uint8_t byDefault = enCodec == EVideoCodec::H264 ? kModeH264Extended : kModeMpeg4Extended;
  // A configured mode of 0 falls back to the codec's extended mode.
  content.byVideoMode = config.byVideoMode != 0 ? config.byVideoMode : byDefault;
  // The mode must be the H.264 one exactly when the file is H.264: an .h264 file with mode 0x51
  // throws, and so does an .m4v file with mode 0x61.
  if ((content.byVideoMode == kModeH264Extended) != (enCodec == EVideoCodec::H264))
    throw CScenarioError(path + ": video mode 0x61 is H.264, 0x51, 0x31 and 0x11 are MPEG-4");
  // The file is read outside the try, so its read errors do not get the path prefix here.
  std::vector<uint8_t> data = ReadMediaFile(path);
  try {
    content.video = SplitVideo(data, enCodec);
  } catch (const CScenarioError& e) {
    throw CScenarioError(path + ": " + e.what());
  }
}

void LoadAudio(const MediaConfig& config, MediaContent& content) {
  const std::string& path = config.szAudioFile;
  EAudioCodec enCodec;
  if (EndsWith(path, ".gsm")) {
    enCodec = EAudioCodec::Gsm;
    content.byAudioMode = kModeGsm;
  } else if (EndsWith(path, ".aac")) {
    enCodec = EAudioCodec::Aac;
    content.byAudioMode = kModeAac;
  } else if (EndsWith(path, ".ulaw") || EndsWith(path, ".mulaw")) {
    enCodec = EAudioCodec::Ulaw;
    content.byAudioMode = kModeUlaw;
  } else {
    throw CScenarioError(path + ": audio files are .gsm, .aac, .ulaw or .mulaw");
  }
  std::vector<uint8_t> data = ReadMediaFile(path);
  try {
    content.audio = SplitAudio(data, enCodec);
  } catch (const CScenarioError& e) {
    throw CScenarioError(path + ": " + e.what());
  }
}

}  // namespace

std::shared_ptr<const MediaContent> LoadMediaContent(const MediaConfig& config) {
  if (config.szVideoFile.empty() && config.szAudioFile.empty()) return nullptr;
  auto content = std::make_shared<MediaContent>();
  // The frame rate is set even for content that has only audio.
  content->uFrameRate = config.uFrameRate;
  if (!config.szVideoFile.empty()) LoadVideo(config, *content);
  if (!config.szAudioFile.empty()) LoadAudio(config, *content);
  return content;
}

}  // namespace camsim
