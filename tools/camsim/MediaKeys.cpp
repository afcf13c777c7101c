/*
 * Maps scenario keys to setters of a MediaConfig. Each table entry pairs a key with a function
 * that parses the value text, stores it and throws CScenarioError when it is out of range.
 * ApplyMediaKey finds the entry by exact, case-sensitive match and reports whether the key is a
 * media key, so a caller can try other key sets. ResolveMediaPaths is a separate later step that
 * puts the media directory in front of relative video and audio paths.
 */
#include <cstdint>

#include "MediaConfig.h"
#include "ScenarioValues.h"

namespace camsim {
namespace {

struct MediaKey {
  std::string_view key;
  void (*apply)(MediaConfig& config, std::string_view value);
};

// Accepts only the four video mode bytes, in any form ParseUnsigned takes up to 0xFF; an audio
// mode such as 0x21 is refused.
uint8_t ParseVideoMode(std::string_view value) {
  uint32_t uMode = ParseUnsigned(value, 0xFF);
  if (uMode != 0x61 && uMode != 0x51 && uMode != 0x31 && uMode != 0x11)
    throw CScenarioError("expected a video mode 0x61, 0x51, 0x31 or 0x11");
  return static_cast<uint8_t>(uMode);
}

EMediaRoute ParseRoute(std::string_view value) {
  if (value == "unicast") return EMediaRoute::Unicast;
  if (value == "multicast") return EMediaRoute::Multicast;
  throw CScenarioError("expected unicast or multicast");
}

// Checks that both sides of the first x are numbers no larger than 4096, then keeps the text
// unchanged, e.g. "640x480".
std::string ParseRtspSize(std::string_view value) {
  auto x = value.find('x');
  if (x == std::string_view::npos) throw CScenarioError("expected WIDTHxHEIGHT");
  ParseUnsigned(value.substr(0, x), 4096);
  ParseUnsigned(value.substr(x + 1), 4096);
  return std::string(value);
}

std::string ParseRtspAudio(std::string_view value) {
  if (value != "aac" && value != "pcmu" && value != "none")
    throw CScenarioError("expected aac, pcmu or none");
  return std::string(value);
}

// The download keys fill the nested download settings. The dump and talk file paths are stored as
// given. The RTSP port is capped at 0xFFFF before the cast, so it fits 16 bits.
const MediaKey kMediaKeys[] = {
    {"video", [](MediaConfig& c, std::string_view v) { c.szVideoFile = std::string(v); }},
    {"videomode", [](MediaConfig& c, std::string_view v) { c.byVideoMode = ParseVideoMode(v); }},
    {"audio", [](MediaConfig& c, std::string_view v) { c.szAudioFile = std::string(v); }},
    {"framerate",
     [](MediaConfig& c, std::string_view v) {
       // ParseUnsigned caps the rate at 60 and zero is refused here, keeping it 1 to 60; the field
       // is already set when the zero is refused.
       c.uFrameRate = ParseUnsigned(v, 60);
       if (c.uFrameRate == 0) throw CScenarioError("the frame rate is 1 to 60");
     }},
    {"mediaroute", [](MediaConfig& c, std::string_view v) { c.enRoute = ParseRoute(v); }},
    {"streamtime", [](MediaConfig& c, std::string_view v) { c.uStreamTime_s = ParseUnsigned(v, 86400); }},
    {"dumpvideo", [](MediaConfig& c, std::string_view v) { c.szDumpVideo = std::string(v); }},
    {"dumpaudio", [](MediaConfig& c, std::string_view v) { c.szDumpAudio = std::string(v); }},
    {"talkfile", [](MediaConfig& c, std::string_view v) { c.szTalkFile = std::string(v); }},
    {"rtsp", [](MediaConfig& c,
                std::string_view v) { c.usRtspPort = static_cast<uint16_t>(ParseUnsigned(v, 0xFFFF)); }},
    {"rtspsize", [](MediaConfig& c, std::string_view v) { c.szRtspSize = ParseRtspSize(v); }},
    {"rtspaudio", [](MediaConfig& c, std::string_view v) { c.szRtspAudio = ParseRtspAudio(v); }},
    {"downloadwindow",
     [](MediaConfig& c, std::string_view v) {
       // ParseUnsigned's bound only caps the top, so a window of 0 is refused separately.
       c.download.uWindow = ParseUnsigned(v, 4096);
       if (c.download.uWindow == 0) throw CScenarioError("the window is 1 to 4096 sub-packets");
     }},
    {"downloadresend",
     [](MediaConfig& c, std::string_view v) { c.download.uResend_ms = ParseUnsigned(v, 60000); }},
    {"downloaddatagram",
     [](MediaConfig& c, std::string_view v) { c.download.uDatagramBytes = ParseUnsigned(v, 1 << 20); }},
    {"downloadloss", [](MediaConfig& c, std::string_view v) { c.download.dLoss = ParseProbability(v); }},
    {"downloadduplicate",
     [](MediaConfig& c, std::string_view v) { c.download.dDuplicate = ParseProbability(v); }},
    {"downloadreorder",
     [](MediaConfig& c, std::string_view v) { c.download.dReorder = ParseProbability(v); }},
    {"downloadsilence",
     [](MediaConfig& c, std::string_view v) { c.download.uSilence_s = ParseUnsigned(v, 3600); }},
    {"downloadsilenceafter",
     [](MediaConfig& c, std::string_view v) { c.download.uSilenceAfter = ParseUnsigned(v, 0xFFFFFFFF); }},
    {"downloadfinish", [](MediaConfig& c, std::string_view v) { c.download.bFinish = ParseBool(v); }},
    {"dumpdownload", [](MediaConfig& c, std::string_view v) { c.download.szDump = std::string(v); }},
};

// Only a non-empty relative path is prefixed: clip.h264 with media dir /media becomes
// /media/clip.h264. Absolute paths, and any path when the media dir is empty, stay as they are.
void Resolve(std::string& szPath, const std::string& szMediaDir) {
  if (!szPath.empty() && szPath.front() != '/' && !szMediaDir.empty()) szPath = szMediaDir + "/" + szPath;
}

}  // namespace

// Scans the table in order. A key with no entry returns false and leaves config untouched; a bad
// value throws from the setter.
bool ApplyMediaKey(MediaConfig& config, std::string_view key, std::string_view value) {
  for (const MediaKey& rule : kMediaKeys) {
    if (rule.key == key) {
      rule.apply(config, value);
      return true;
    }
  }
  return false;
}

// Only the video and audio files are resolved; the dump and talk paths stay as written.
void ResolveMediaPaths(MediaConfig& config, const std::string& szMediaDir) {
  Resolve(config.szVideoFile, szMediaDir);
  Resolve(config.szAudioFile, szMediaDir);
}

}  // namespace camsim
