/*
 * Decodes the sub-reports of the camera's viewer answer into plain records. Each reader pulls
 * whole 32-bit words (or bytes) from the CPacket it is given, in wire order, and then splits them
 * into fields with the local Byte, Bits and Bit helpers. Readers keep no state between calls.
 * Defaults replace out-of-range motion values, and optional trailing words are read only when the
 * sub-report's length shows they are there. Sensor reports take two steps: ReadSensorWords gathers
 * five zero-padded words, then a decoder per sensor model picks its fields once the query mark
 * matches.
 */
#include "protocol/CmdViewerReports.h"

#include <algorithm>

#include "config/CameraCategory.h"

namespace {
constexpr size_t SENSOR_MAX_BYTES = 100;
constexpr size_t REPORT_0400_MAX_WORDS = 64;
constexpr uint8_t MOTION_THRESHOLD_DEFAULT = 10;
constexpr uint8_t MOTION_SENSITIVITY_MIN = 60;
constexpr uint8_t MOTION_SENSITIVITY_MAX = 99;
constexpr uint8_t MOTION_SENSITIVITY_DEFAULT = 89;

// Byte n of the word, counting from the least significant, e.g. Byte(0x11223344, 1) is 0x33.
uint8_t Byte(uint32_t w, unsigned n) { return static_cast<uint8_t>(w >> (8 * n)); }
// nCount bits starting at bit nLow, e.g. Bits(0x2C0, 6, 3) = (0x2C0 >> 6) & 7 = 0xB & 7 = 3;
// nCount must stay below 32 for the mask shift.
uint8_t Bits(uint32_t w, unsigned nLow, unsigned nCount) {
  return static_cast<uint8_t>((w >> nLow) & ((1u << nCount) - 1));
}
bool Bit(uint32_t w, unsigned n) { return (w >> n) & 1; }

// One stream word of the RTSP report.
struct StreamFields {
  uint8_t bRateFlag, byResolution, byVideoFormat, byFrameRate;
  uint16_t usBitrate;
};
// Bit 1 is the rate flag, bits 2-5 the resolution, bits 6-8 the video format, bits 9-15 the frame
// rate and the high half the bitrate; bit 0 is not read.
StreamFields SplitStreamWord(uint32_t w) {
  return {Bit(w, 1), Bits(w, 2, 4), Bits(w, 6, 3), Bits(w, 9, 7), static_cast<uint16_t>(w >> 16)};
}
}  // namespace

CapabilityInfo ReadCapability(CPacket& sub) {
  CapabilityInfo cap;
  cap.dwWord0 = sub.ReadU32();
  const uint32_t w = sub.ReadU32();
  const uint32_t w2 = sub.ReadU32();
  const uint32_t w3 = sub.ReadU32();
  cap.dwCapabilityWord = w;
  // byCapabilityLow keeps bits 0-2 together, while bit 0 alone also sets bSupportHD1080p.
  cap.byCapabilityLow = Bits(w, 0, 3);
  cap.bSupportHD1080p = Bit(w, 0);
  // Bits 3 to 11 go to these nine fields in order, so bit 7 lands in bColorOffset; bits 12-15 are
  // not read.
  uint8_t* flags3To11[] = {&cap.bCapabilityBit3, &cap.bCapabilityBit4,  &cap.bCapabilityBit5,
                           &cap.bCapabilityBit6, &cap.bColorOffset,     &cap.bCapabilityBit8,
                           &cap.bCapabilityBit9, &cap.bCapabilityBit10, &cap.bCapabilityBit11};
  for (unsigned i = 0; i < 9; ++i) *flags3To11[i] = Bit(w, 3 + i);
  cap.bCapabilityBit16 = Bit(w, 16);
  cap.bCapabilityBit17 = Bit(w, 17);
  cap.bCapabilityBit18 = Bit(w, 18);
  cap.dwCameraType = (w >> 19) & 0x3F;  // bits 19-24
  cap.dwCameraSubType = w >> 24;        // bits 24-31: bit 24 belongs to both
  cap.usWord2Low = static_cast<uint16_t>(w2);
  cap.usWord2High = static_cast<uint16_t>(w2 >> 16);
  cap.usWord3Low = static_cast<uint16_t>(w3);
  cap.usWord3High = static_cast<uint16_t>(w3 >> 16);
  return cap;
}

VolumeReport ReadVolumeReport(CPacket& sub) {
  VolumeReport report;
  sub.ReadU32();
  const uint32_t w1 = sub.ReadU32();
  const uint32_t w2 = sub.ReadU32();
  report.bSpkEnable = Bit(w1, 0);
  report.bVolSpeaker = Bits(w1, 1, 7);
  report.bMicEnable = Bit(w1, 8);
  report.bVolMicrophone = Bits(w1, 9, 7);
  report.bMicrophoneType = Byte(w2, 0);
  return report;
}

VideoReport ReadVideoReport(CPacket& sub, int nCategory) {
  VideoReport v;
  v.dwWord0 = sub.ReadU32();
  const uint32_t w1 = v.dwWord1 = sub.ReadU32();
  const uint32_t w2 = v.dwColorWord = sub.ReadU32();
  v.dwWord3 = sub.ReadU32();
  v.dwWord4 = sub.ReadU32();
  v.dwWord5 = sub.ReadU32();
  // Word 1 packs the low frame rate in bits 0-4, the resolution in bits 5-8, the bitrate in bits
  // 9-24 (the cast keeps 16 bits) and the frame rate in bits 27-31.
  v.byFrameRateLow = Bits(w1, 0, 5);
  v.byResolution = Bits(w1, 5, 4);
  v.usBitrate = static_cast<uint16_t>(w1 >> 9);
  v.byFrameRate = Bits(w1, 27, 5);
  // Category CATEGORY_NOT_LISTED forces format 1 whatever the word says; other categories take the
  // low nibble of the color word.
  v.byVideoFormat = nCategory == CATEGORY_NOT_LISTED ? 1 : Bits(w2, 0, 4);
  v.byVideoStandard = Bits(w2, 4, 4);
  v.byRateControl = Bits(w2, 8, 4);
  v.byW2Bits28 = Bits(w2, 28, 4);
  // When bits 0-4 of word 1 are zero, both frame rate fields take the low byte of word 3 instead,
  // overriding what bits 27-31 gave.
  if (v.byFrameRateLow == 0) v.byFrameRateLow = v.byFrameRate = Byte(v.dwWord3, 0);
  v.bMainChannel = Bit(v.dwWord5, 0);
  return v;
}

SensorWords ReadSensorWords(CPacket& sub) {
  // Zero-filled so that a sub-report shorter than 20 bytes yields zero for the words it lacks;
  // bytes beyond 100 are left unread.
  uint8_t bytes[SENSOR_MAX_BYTES] = {};
  sub.ReadBytes(bytes, std::min(sub.Remaining(), SENSOR_MAX_BYTES));
  // The reads come from the local copy, which always holds 100 bytes, so the five word reads never
  // run short.
  CPacket words(static_cast<const uint8_t*>(bytes), sizeof bytes);
  SensorWords out{};
  for (uint32_t& w : out.dwWord) w = words.ReadU32();
  return out;
}

std::optional<Sensor9900Report> DecodeSensor9900(const SensorWords& s) {
  const uint32_t* w = s.dwWord;
  // Both decoders require the query mark in the low byte of word 1; the sensor fields then come
  // from the other bytes of words 1-4.
  if (Byte(w[1], 0) != 0xAE) return std::nullopt;
  return Sensor9900Report{Byte(w[1], 1), Byte(w[1], 2), Byte(w[1], 3),
                          Byte(w[2], 0), Byte(w[3], 0), Byte(w[3], 1)};
}

std::optional<Sensor9P031Report> DecodeSensor9P031(const SensorWords& s) {
  const uint32_t* w = s.dwWord;
  if (Byte(w[1], 0) != 0xAE) return std::nullopt;
  return Sensor9P031Report{Byte(w[2], 1), Byte(w[2], 2), Byte(w[3], 0),
                           Byte(w[3], 1), Byte(w[4], 0), Byte(w[4], 1)};
}

MotionParam ReadMotionParam(CPacket& sub) {
  MotionParam m;
  const uint32_t w0 = sub.ReadU32();
  uint32_t area[3];
  for (uint32_t& w : area) w = sub.ReadU32();
  const uint32_t w4 = sub.ReadU32();
  // A zero threshold in the top byte of word 0 becomes 10.
  m.bThreshold = Byte(w0, 3) == 0 ? MOTION_THRESHOLD_DEFAULT : Byte(w0, 3);
  const uint8_t byFlags = Byte(w4, 3);
  // Each of the three area words packs left, top, right and bottom from the low byte up.
  for (unsigned i = 0; i < 3; ++i) {
    m.bLeft[i] = Byte(area[i], 0);
    m.bTop[i] = Byte(area[i], 1);
    m.bRight[i] = Byte(area[i], 2);
    m.bBottom[i] = Byte(area[i], 3);
    const uint8_t bySen = Byte(w4, i);
    // The sensitivity of area i is byte i of word 4 and is kept only within 60-99; e.g. 50 or 120
    // becomes 89.
    m.bSen[i] =
        bySen < MOTION_SENSITIVITY_MIN || bySen > MOTION_SENSITIVITY_MAX ? MOTION_SENSITIVITY_DEFAULT : bySen;
    // In the top byte of word 4, bits 1-3 enable areas 0-2 and bits 5-7 report motion in them.
    m.bEnable[i] = Bit(byFlags, 1 + i);
    m.bMotion[i] = Bit(byFlags, 5 + i);
  }
  return m;
}

uint32_t ReadTimeFormat(CPacket& sub) {
  sub.ReadU32();
  return sub.ReadU32();
}

AlarmTime ReadAlarmTime(CPacket& sub) {
  AlarmTime t;
  sub.ReadU32();
  t.dwStartTime = sub.ReadU32();
  // The end time is read only when the sub-report's total length covers at least three words (12
  // bytes).
  if (sub.Length() >= 12) t.dwEndTime = sub.ReadU32();
  return t;
}

uint32_t ReadAutoScan(CPacket& sub) { return sub.ReadU32(); }

RtspReport ReadRtspReport(CPacket& sub) {
  RtspReport r;
  sub.ReadU32();  // operation
  const uint32_t dwEnable = sub.ReadU32();
  const StreamFields main = SplitStreamWord(sub.ReadU32());
  const StreamFields other = SplitStreamWord(sub.ReadU32());
  // The fifth word is optional.
  if (sub.Remaining() >= 4) r.dwLastValue = sub.ReadU32();
  // Only the low byte and the high half of the enable word are kept.
  r.bEnableAuthenticate = Byte(dwEnable, 0);
  r.usEnableHigh = static_cast<uint16_t>(dwEnable >> 16);
  r.bMainRateFlag = main.bRateFlag;
  r.byMainResolution = main.byResolution;
  r.byMainVideoFormat = main.byVideoFormat;
  r.byMainFrameRate = main.byFrameRate;
  r.usMainBitrate = main.usBitrate;
  r.bSubRateFlag = other.bRateFlag;
  r.bySubResolution = other.byResolution;
  r.bySubVideoFormat = other.byVideoFormat;
  r.bySubFrameRate = other.byFrameRate;
  r.usSubBitrate = other.usBitrate;
  return r;
}

SnapshotServerInfo ReadSnapshotServer(CPacket& sub) {
  SnapshotServerInfo s;
  s.ulOperation = sub.ReadU32();
  // Word 1 is read as two flag bytes and a 16-bit interval.
  const uint8_t byEnable = sub.ReadU8();
  const uint8_t byMode = sub.ReadU8();
  s.usTimeInterval = sub.ReadU16();
  s.ulServerIP = sub.ReadU32();
  s.ulServerPort = sub.ReadU32();
  s.ulSessionMode = sub.ReadU32();
  s.bEnableSnapshotServer = Bit(byEnable, 0);
  // In byEnable, bit 0 is enable, bits 1-2 the resolution and bits 4-7 the count; bit 3 is not
  // read.
  s.ucPicResolution = Bits(byEnable, 1, 2);
  s.ucPicCount = Bits(byEnable, 4, 4);
  s.bSendInTimer = Bit(byMode, 0);
  s.b485Send = Bit(byMode, 1);
  s.bRegion1Send = Bit(byMode, 2);
  s.bRegion2Send = Bit(byMode, 3);
  s.bRegion3Send = Bit(byMode, 4);
  s.bRegionDISend = Bit(byMode, 5);
  return s;
}

PtzReport ReadPtzReport(CPacket& sub) {
  PtzReport r;
  r.dwCommand = sub.ReadU32();
  r.dwWord1 = sub.ReadU32();
  r.dwWord2 = sub.ReadU32();
  return r;
}

ViewerWordsReport ReadWords(CPacket& sub, size_t nWords) {
  ViewerWordsReport report;
  for (size_t i = 0; i < nWords; ++i) report.dwWords.push_back(sub.ReadU32());
  return report;
}

// E.g. a 12-byte sub-report gives two words, and an 8-byte one gives one.
ViewerWordsReport ReadReport0004(CPacket& sub) { return ReadWords(sub, sub.Length() >= 12 ? 2 : 1); }

ViewerWordsReport ReadReport0101(CPacket& sub) {
  ViewerWordsReport report = ReadWords(sub, 1);
  // Everything after word 0 is copied as raw bytes; an empty remainder gives an empty block.
  report.block.resize(sub.Remaining());
  sub.ReadBytes(report.block.data(), report.block.size());
  return report;
}

ViewerWordsReport ReadReport0400(CPacket& sub) {
  // Trailing bytes that don't fill a word are left unread; e.g. 300 bytes remaining give 75 words,
  // which are capped to 64.
  return ReadWords(sub, std::min(sub.Remaining() / 4, REPORT_0400_MAX_WORDS));
}

void ReadPresetList(CPacket& body, PresetList& list) {
  const uint32_t dwHeader = body.ReadU32();
  const uint8_t byNameLength = Byte(dwHeader, 2);
  const uint16_t usCount = static_cast<uint16_t>(dwHeader);
  std::map<uint32_t, std::string> entries;  // committed only when the whole list was read
  char name[256];
  // Each entry is a number word followed by a fixed name field of byNameLength bytes (header byte
  // 2); usCount is the header's low half.
  for (unsigned i = 0; i < usCount; ++i) {
    const uint32_t dwNumber = body.ReadU32();
    body.ReadBytes(name, byNameLength);
    // The name ends at the first NUL or at the field end. An empty name becomes a single space,
    // and a repeated number keeps the last name read.
    const size_t n = static_cast<size_t>(std::find(name, name + byNameLength, '\0') - name);
    entries[dwNumber] = n == 0 ? std::string(" ") : std::string(name, n);
  }
  // Assignments come only after the loop, so a read that fails midway leaves the list untouched.
  list.dwPresetInfo = dwHeader;
  list.byHeaderByte = Byte(dwHeader, 3);
  list.byNameLength = byNameLength;
  list.usCount = usCount;
  list.mapNames = std::move(entries);
}
