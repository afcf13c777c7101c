#pragma once
// Encoded media files cut into what a camera sends as one media frame each: video access units
// (H.264 Annex B, MPEG-4 part 2) and audio blocks (GSM 06.10, AAC in ADTS, G.711 mu-law).
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace camsim {

struct VideoUnit {
  std::vector<uint8_t> bytes;  // the unit as sent: a key unit begins with the stream headers
  bool bKey = false;
};

struct AudioUnit {
  std::vector<uint8_t> bytes;
  uint32_t uSamples = 0;  // samples per channel it plays
};

enum class EVideoCodec { H264, Mpeg4 };
enum class EAudioCodec { Gsm, Aac, Ulaw };

struct AudioTrack {
  std::vector<AudioUnit> units;
  uint32_t uSampleRate = 8000;
};

// The file's bytes; throws CScenarioError naming the path when it cannot be read or is empty.
std::vector<uint8_t> ReadMediaFile(const std::string& path);

// Access units in file order. H.264: a unit starts at an access unit delimiter, a parameter set or
// SEI after a picture, or a slice with first_mb_in_slice 0 after a picture; key units hold an IDR
// slice. MPEG-4: a unit ends after each VOP (start code 0x1B6); the headers before a VOP stay with
// it; key units are I-VOPs. A key unit that does not begin with the stream headers gets the latest
// ones in front, so that every group starts with them as a camera's do. Throws CScenarioError when
// the data holds no picture or a group has more than 256 pictures.
std::vector<VideoUnit> SplitVideo(std::span<const uint8_t> data, EVideoCodec enCodec);

// GSM: blocks of up to 3 frames of 33 bytes (480 samples); AAC: one ADTS frame each, the rate from
// its header; mu-law: blocks of 320 bytes (40 ms). Throws CScenarioError on a malformed file.
AudioTrack SplitAudio(std::span<const uint8_t> data, EAudioCodec enCodec);

}  // namespace camsim
