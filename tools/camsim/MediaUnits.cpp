/*
 * Cuts encoded video and audio files into units of one media frame each. For video, every 00 00 01
 * start code is located first. A codec-specific scan then groups the codes into unit bounds,
 * noting key pictures and where the stream headers end. Each unit is then copied out, with the
 * latest headers put in front of key units that lack them. For audio, GSM and mu-law are cut into
 * fixed blocks and AAC is walked one ADTS frame at a time, each unit recording how many samples it
 * plays. Malformed input throws CScenarioError.
 */
#include "MediaUnits.h"

#include <fstream>
#include <iterator>

#include "ScenarioValues.h"

namespace camsim {
namespace {

constexpr size_t kMaxGroupPictures = 256;  // ucSubSeq is one byte
constexpr size_t kGsmFrameBytes = 33;
constexpr size_t kGsmFramesPerBlock = 3;
constexpr uint32_t kGsmFrameSamples = 160;
constexpr size_t kUlawBlockBytes = 320;
constexpr uint32_t kAacFrameSamples = 1024;

// A start code and what follows it: offset of its first byte (a leading zero byte of a four-byte
// code included) and of the byte after 00 00 01.
struct StartCode {
  size_t uStart;
  size_t uPayload;
};

std::vector<StartCode> FindStartCodes(std::span<const uint8_t> data) {
  std::vector<StartCode> codes;
  // i + 3 < size leaves room for the byte after the code, which callers read. With 00 00 00 01 65
  // at offset 0, the match is at i = 1, giving uStart 0 and uPayload 4; i then skips past the 01.
  for (size_t i = 0; i + 3 < data.size(); ++i) {
    if (data[i] != 0 || data[i + 1] != 0 || data[i + 2] != 1) continue;
    size_t uStart = (i > 0 && data[i - 1] == 0) ? i - 1 : i;
    codes.push_back({uStart, i + 3});
    i += 2;
  }
  return codes;
}

struct UnitBounds {
  size_t uStart;
  bool bKey;
  bool bHasHeaders;    // the unit carries the stream headers (SPS, or the VOL)
  size_t uHeadersEnd;  // where they end: the first picture (H.264), the GOV or VOP (MPEG-4)
};

bool IsH264Picture(uint8_t byType) { return byType >= 1 && byType <= 5; }

std::vector<UnitBounds> H264Units(std::span<const uint8_t> data) {
  std::vector<UnitBounds> units;
  bool bHasPicture = false;
  for (const StartCode& code : FindStartCodes(data)) {
    // The NAL unit type is the low 5 bits. A slice's first payload bit is 1 exactly when
    // first_mb_in_slice, an Exp-Golomb code, is 0.
    uint8_t byType = data[code.uPayload] & 0x1F;
    bool bFirstSlice = code.uPayload + 1 < data.size() && (data[code.uPayload + 1] & 0x80) != 0;
    // SEI, parameter sets, delimiter and the reserved types 14..18 come before a picture.
    bool bStartsUnit = IsH264Picture(byType)
                           ? bFirstSlice
                           : ((byType >= 6 && byType <= 9) || (byType >= 14 && byType <= 18));
    // A new unit opens only after the current one has a picture. The first unit starts at 0, so
    // bytes before the first start code stay with it.
    if (units.empty() || (bHasPicture && bStartsUnit)) {
      units.push_back({units.empty() ? 0 : code.uStart, false, false, 0});
      bHasPicture = false;
    }
    UnitBounds& unit = units.back();
    // An SPS (type 7) seen before the unit's picture marks headers, which then end at the first
    // picture's start code. Type 5 is an IDR slice.
    if (byType == 7 && !bHasPicture) unit.bHasHeaders = true;
    if (IsH264Picture(byType) && !bHasPicture && unit.bHasHeaders) unit.uHeadersEnd = code.uStart;
    if (byType == 5) unit.bKey = true;
    if (IsH264Picture(byType)) bHasPicture = true;
  }
  return units;
}

constexpr uint8_t kVopCode = 0xB6;
constexpr uint8_t kGovCode = 0xB3;
bool IsVolCode(uint8_t byCode) { return byCode >= 0x20 && byCode <= 0x2F; }

std::vector<UnitBounds> Mpeg4Units(std::span<const uint8_t> data) {
  std::vector<UnitBounds> units;
  bool bHasVop = false;
  bool bHeadersOpen = false;  // inside VOS/VO/VOL headers that have not ended yet
  for (const StartCode& code : FindStartCodes(data)) {
    uint8_t byCode = data[code.uPayload];
    // Each VOP closes a unit, so the next start code, header or VOP, opens the following one.
    if (units.empty() || bHasVop) {
      units.push_back({units.empty() ? 0 : code.uStart, false, false, 0});
      bHasVop = false;
    }
    UnitBounds& unit = units.back();
    if (IsVolCode(byCode)) {
      unit.bHasHeaders = true;
      bHeadersOpen = true;
    }
    // Headers opened by a VOL end at the next GOV or VOP start code, even if that falls in a later
    // unit.
    if (bHeadersOpen && (byCode == kGovCode || byCode == kVopCode)) {
      unit.uHeadersEnd = code.uStart;
      bHeadersOpen = false;
    }
    if (byCode == kVopCode) {
      bHasVop = true;
      // The top two bits after the VOP code are the coding type; 0 is an I-VOP.
      unit.bKey = code.uPayload + 1 < data.size() && (data[code.uPayload + 1] >> 6) == 0;
    }
  }
  return units;
}

// The ADTS sampling frequency index table; indexes 13 and above are refused below.
const uint32_t kAdtsRates[] = {96000, 88200, 64000, 48000, 44100, 32000, 24000,
                               22050, 16000, 12000, 11025, 8000,  7350};

}  // namespace

std::vector<uint8_t> ReadMediaFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw CScenarioError(path + ": cannot open the media file");
  std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (data.empty()) throw CScenarioError(path + ": the media file is empty");
  return data;
}

std::vector<VideoUnit> SplitVideo(std::span<const uint8_t> data, EVideoCodec enCodec) {
  std::vector<UnitBounds> bounds = enCodec == EVideoCodec::H264 ? H264Units(data) : Mpeg4Units(data);
  if (bounds.empty()) throw CScenarioError("no picture in the video file");
  if (!bounds.front().bKey) throw CScenarioError("the video file does not start with a key picture");

  std::vector<VideoUnit> units;
  std::vector<uint8_t> headers;
  size_t nInGroup = 0;
  for (size_t i = 0; i < bounds.size(); ++i) {
    const UnitBounds& unit = bounds[i];
    // Each unit runs to the next unit's start, and the last unit runs to the end of the data.
    size_t uEnd = i + 1 < bounds.size() ? bounds[i + 1].uStart : data.size();
    auto bytes = data.subspan(unit.uStart, uEnd - unit.uStart);
    VideoUnit out{{}, unit.bKey};
    // A unit that begins with its own headers has them remembered for later key units. A key unit
    // without them gets a copy of the latest ones, or nothing if no headers have come yet.
    if (unit.bHasHeaders && unit.uHeadersEnd > unit.uStart) {
      headers.assign(bytes.begin(),
                     bytes.begin() + static_cast<std::ptrdiff_t>(unit.uHeadersEnd - unit.uStart));
    } else if (unit.bKey) {
      out.bytes = headers;
    }
    out.bytes.insert(out.bytes.end(), bytes.begin(), bytes.end());
    // Counts pictures since the last key unit. The 257th picture of a group throws, since ucSubSeq
    // has only 256 values.
    nInGroup = unit.bKey ? 1 : nInGroup + 1;
    if (nInGroup > kMaxGroupPictures) throw CScenarioError("a group of pictures longer than 256 pictures");
    units.push_back(std::move(out));
  }
  return units;
}

AudioTrack SplitAudio(std::span<const uint8_t> data, EAudioCodec enCodec) {
  AudioTrack track;
  switch (enCodec) {
    case EAudioCodec::Gsm: {
      // Blocks are 99 bytes, and the last one may be 33 or 66: 165 bytes give 480 and 320 samples.
      // The sample rate stays at the default 8000.
      if (data.size() % kGsmFrameBytes != 0) throw CScenarioError("a GSM file holds whole 33-byte frames");
      const size_t uBlock = kGsmFrameBytes * kGsmFramesPerBlock;
      for (size_t i = 0; i < data.size(); i += uBlock) {
        auto block = data.subspan(i, std::min(uBlock, data.size() - i));
        track.units.push_back({{block.begin(), block.end()},
                               static_cast<uint32_t>(block.size() / kGsmFrameBytes) * kGsmFrameSamples});
      }
      break;
    }
    case EAudioCodec::Ulaw:
      for (size_t i = 0; i < data.size(); i += kUlawBlockBytes) {
        auto block = data.subspan(i, std::min(kUlawBlockBytes, data.size() - i));
        // One byte is one sample, so a full block plays 320 samples; an empty span gives no units.
        track.units.push_back({{block.begin(), block.end()}, static_cast<uint32_t>(block.size())});
      }
      break;
    case EAudioCodec::Aac:
      for (size_t i = 0; i < data.size();) {
        auto rest = data.subspan(i);
        // Each frame must start with the 12-bit sync word and hold a full 7-byte header.
        if (rest.size() < 7 || rest[0] != 0xFF || (rest[1] & 0xF0) != 0xF0)
          throw CScenarioError("no ADTS header at byte " + std::to_string(i) + " of the AAC file");
        // The 13-bit frame length spans bytes 3 to 5 and includes the header. The 4-bit sampling
        // index is in byte 2.
        size_t uLength = size_t{rest[3] & 0x03u} << 11 | size_t{rest[4]} << 3 | rest[5] >> 5;
        size_t uRateIndex = rest[2] >> 2 & 0x0F;
        if (uLength < 7 || uLength > rest.size() || uRateIndex >= std::size(kAdtsRates))
          throw CScenarioError("a bad ADTS frame at byte " + std::to_string(i) + " of the AAC file");
        // The track keeps the rate of the last frame read.
        track.uSampleRate = kAdtsRates[uRateIndex];
        // The low two bits of byte 6 count the raw data blocks minus one, each block 1024 samples.
        uint32_t uBlocks = (rest[6] & 0x03u) + 1;
        track.units.push_back({{rest.begin(), rest.begin() + static_cast<std::ptrdiff_t>(uLength)},
                               uBlocks * kAacFrameSamples});
        i += uLength;
      }
      break;
  }
  return track;
}

}  // namespace camsim
