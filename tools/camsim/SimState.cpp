/*
 * Builds the default SD and NAS recording blocks and maps scenario keys to settings fields. Each
 * table pairs a key with a parser that stores into a CameraSettings or ChannelSettings; ApplyKey
 * takes the first exact match, and a camera-wide lookup falls through to the camera's own channel
 * keys. Bad values throw CScenarioError from the parsers.
 */
#include "SimState.h"

#include "ScenarioValues.h"
#include "Wire.h"

namespace camsim {
namespace {

constexpr size_t kScheduleKeptSd = 5;
constexpr size_t kScheduleKeptNas = 6;
// Frame rate 30, resolution 7, format 1, bit rate 1000: (7<<2)|(1<<6)|(30<<9)|(1000<<16) =
// 65551452, the same word as the default main RTSP stream.
constexpr uint32_t kDefaultSessionMode = PackStreamWord(30, 7, 1, 1000);

// The schedule part shared by the SD and NAS layouts: no schedule, every weekday marked.
void WriteDefaultSchedule(CWireWriter& w, size_t nKept) {
  // Writes 40 + nKept bytes; the kept widths 5 and 6 make the SD block 6 + 45 = 51 and the NAS
  // block 73 + 46 = 119 bytes, matching kSdRecordBytes and kNasRecordBytes.
  w.WriteU8(0);             // schedule enabled
  w.WriteU8(0);             // schedule type
  w.WriteU8(0);             // hours defined
  w.WriteFixed({}, 3);      // hour mask
  w.WriteU8(0x7F);          // weekday mask
  w.WriteFixed({}, 4);      // date mask
  w.WriteFixed({}, 24);     // hour plan
  w.WriteFixed({}, nKept);  // kept
  w.WriteU8(0);             // kept
  w.WriteU32(kDefaultSessionMode);
}

std::string ParseText(std::string_view value, size_t nMax) {
  // Counts bytes, not characters, and refuses an over-long value rather than cutting it.
  if (value.size() > nMax) throw CScenarioError("at most " + std::to_string(nMax) + " bytes");
  return std::string(value);
}

int16_t ParseTimeZone(std::string_view value) {
  // A leading minus is split off before the unsigned read, so "-330" gives -330 minutes; the
  // magnitude is read with a limit of 840.
  bool bNegative = !value.empty() && value.front() == '-';
  auto minutes = static_cast<int32_t>(ParseUnsigned(bNegative ? value.substr(1) : value, 840));
  return static_cast<int16_t>(bNegative ? -minutes : minutes);
}

ESensorFamily ParseSensor(std::string_view text) {
  // Matching ignores case, so "9P031" and "9p031" are the same.
  std::string value = ToLower(text);
  if (value == "both") return ESensorFamily::Both;
  if (value == "9900") return ESensorFamily::Sensor9900;
  if (value == "9p031") return ESensorFamily::Sensor9P031;
  throw CScenarioError("expected both, 9900 or 9p031");
}

// "N name": one named preset.
void ParsePreset(CameraSettings& s, std::string_view value) {
  // "3 Gate" stores "Gate" as preset 3 and raises uPresetCount to 3 if it was lower; with no space
  // the name is empty. A later "presets" key overwrites the count, even below the highest named
  // preset.
  size_t space = value.find(' ');
  auto number = ParseUnsigned(value.substr(0, space), kMaxPresets);
  if (number == 0) throw CScenarioError("presets are numbered from 1");
  std::string name = space == std::string_view::npos ? std::string() : Trim(value.substr(space + 1));
  s.presetNames[number] = ParseText(name, kPresetNameBytes);
  if (number > s.uPresetCount) s.uPresetCount = number;
}

// "5,10,15": the camera's own frame-rate list.
std::vector<uint8_t> ParseFrameRates(std::string_view value) {
  std::vector<uint8_t> rates;
  // "5,10," gives {5, 10}: the last comma leaves an empty rest, which ends the loop; an empty
  // value gives an empty list.
  while (!value.empty()) {
    size_t comma = value.find(',');
    rates.push_back(static_cast<uint8_t>(ParseUnsigned(Trim(value.substr(0, comma)), 127)));
    value = comma == std::string_view::npos ? std::string_view() : value.substr(comma + 1);
  }
  if (rates.size() > 127) throw CScenarioError("at most 127 frame rates");
  return rates;
}

uint8_t ParseStandard(std::string_view text) {
  std::string value = ToLower(text);
  // 0 is NTSC and 1 PAL, the values byVideoStandard uses.
  if (value == "ntsc") return 0;
  if (value == "pal") return 1;
  throw CScenarioError("expected ntsc or pal");
}

template <class T>
struct SettingsKey {
  std::string_view key;
  void (*apply)(T& target, std::string_view value);
};

// A linear scan with an exact, case-sensitive comparison of the key; false lets the caller try
// another table.
template <class T, size_t N>
bool ApplyKey(const SettingsKey<T> (&table)[N], T& target, std::string_view key, std::string_view value) {
  for (const auto& rule : table) {
    if (rule.key == key) {
      rule.apply(target, value);
      return true;
    }
  }
  return false;
}

const SettingsKey<CameraSettings> kCameraSettingsKeys[] = {
    {"cameratype", [](CameraSettings& s, std::string_view v) { s.dwCameraType = ParseUnsigned(v, 63); }},
    {"camerasubtype",
     [](CameraSettings& s, std::string_view v) { s.dwCameraSubType = ParseUnsigned(v, 255); }},
    {"capability",
     [](CameraSettings& s, std::string_view v) { s.dwCapabilityFlags = ParseUnsigned(v, 0x7FFFF); }},
    {"sensor", [](CameraSettings& s, std::string_view v) { s.enSensor = ParseSensor(v); }},
    {"firmware", [](CameraSettings& s, std::string_view v) { s.szFirmware = ParseText(v, 16); }},
    {"rebootsilence",
     [](CameraSettings& s, std::string_view v) { s.uRebootSilence_ms = ParseUnsigned(v, 60000); }},
    {"timezone", [](CameraSettings& s, std::string_view v) { s.sTimeZone_min = ParseTimeZone(v); }},
    {"ntpserver", [](CameraSettings& s, std::string_view v) { s.szNtpServer = ParseText(v, 32); }},
    {"presets",
     [](CameraSettings& s, std::string_view v) { s.uPresetCount = ParseUnsigned(v, kMaxPresets); }},
    {"preset", ParsePreset},
    {"cameraport",
     [](CameraSettings& s, std::string_view v) {
       // Any 16-bit value is taken here, though the online set request only accepts 3479..7997.
       s.usCameraPort = static_cast<uint16_t>(ParseUnsigned(v, 0xFFFF));
     }},
    {"portflag", [](CameraSettings& s, std::string_view v) { s.dwPortFlag = ParseUnsigned(v, UINT32_MAX); }},
    {"portsilence",
     [](CameraSettings& s, std::string_view v) { s.uPortSilence_ms = ParseUnsigned(v, 60000); }},
};

const SettingsKey<ChannelSettings> kChannelSettingsKeys[] = {
    {"timeformat", [](ChannelSettings& s,
                      std::string_view v) { s.byTimeFormat = static_cast<uint8_t>(ParseUnsigned(v, 0xFF)); }},
    {"framerates", [](ChannelSettings& s, std::string_view v) { s.frameRates = ParseFrameRates(v); }},
    {"sdcapacity",
     [](ChannelSettings& s, std::string_view v) { s.dwSdCapacityMB = ParseUnsigned(v, UINT32_MAX); }},
    {"sdused", [](ChannelSettings& s, std::string_view v) { s.dwSdUsedMB = ParseUnsigned(v, UINT32_MAX); }},
    {"videostandard", [](ChannelSettings& s, std::string_view v) { s.byVideoStandard = ParseStandard(v); }},
    {"videoformat", [](ChannelSettings& s,
                       std::string_view v) { s.byVideoFormat = static_cast<uint8_t>(ParseUnsigned(v, 15)); }},
    {"ratecontrol", [](ChannelSettings& s,
                       std::string_view v) { s.byRateControl = static_cast<uint8_t>(ParseUnsigned(v, 15)); }},
};

}  // namespace

std::vector<uint8_t> DefaultSdRecord() {
  CWireWriter w;
  w.WriteU32(0);  // size limit: none
  w.WriteU8(1);   // flags: bit 0 overwrite
  w.WriteU8(1);   // boot-up recording
  WriteDefaultSchedule(w, kScheduleKeptSd);
  return std::move(w.Data());
}

std::vector<uint8_t> DefaultNasRecord() {
  CWireWriter w;
  w.WriteU32(0);  // size limit: none
  w.WriteU32(0);  // NAS address
  w.WriteU8(0);   // flags
  w.WriteFixedText("/camsim", 32);
  w.WriteFixed({}, 16);  // account
  w.WriteFixed({}, 16);  // password
  WriteDefaultSchedule(w, kScheduleKeptNas);
  return std::move(w.Data());
}

// Camera-wide keys first, then the camera's own channel block, so a camera takes both sets of
// keys.
bool ApplyCameraSettingsKey(CameraSettings& settings, std::string_view key, std::string_view value) {
  return ApplyKey(kCameraSettingsKeys, settings, key, value) ||
         ApplyChannelSettingsKey(settings.channel, key, value);
}

// A child's settings go only through the channel table.
bool ApplyChannelSettingsKey(ChannelSettings& settings, std::string_view key, std::string_view value) {
  return ApplyKey(kChannelSettingsKeys, settings, key, value);
}

}  // namespace camsim
