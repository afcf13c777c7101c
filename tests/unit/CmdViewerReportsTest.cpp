// Viewer reports from the camera: each sub-report layout, its clamps and its optional words.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "net/ParserException.h"
#include "protocol/CmdViewerReports.h"

namespace {
// Big-endian words, as the camera writes them.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words) {
  // Each value becomes four bytes, most significant first; 0x01080002 gives 01 08 00 02.
  std::vector<uint8_t> out;
  for (uint32_t w : words)
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(w >> shift));
  return out;
}

CPacket Reader(const std::vector<uint8_t>& bytes) { return CPacket(bytes.data(), bytes.size()); }
}  // namespace

TEST(CmdViewerReportsTest, CapabilityWordSplitsIntoTypeSubTypeAndFlags) {
  // Type 39 (bits 19-24 = 100111) and sub-type 41 (bits 24-31 = 00101001) share bit 24.
  const uint32_t w1 = (41u << 24) | (39u << 19) | (1u << 17) | (1u << 7) | 0x5;
  // The first word is skipped. Words 3 and 4 split into low and high halves: 0x00020001 gives low
  // 1 and high 2.
  const auto bytes = Words({0xAAAA5555, w1, 0x00020001, 0x00040003});
  CPacket p = Reader(bytes);
  const CapabilityInfo cap = ReadCapability(p);
  EXPECT_EQ(cap.dwCameraType, 39u);
  EXPECT_EQ(cap.dwCameraSubType, 41u);
  EXPECT_EQ(cap.bSupportHD1080p, 1);
  // The low bits 0x5 become byCapabilityLow, bit 7 the colour offset and bit 17 its own flag; bit
  // 16 is clear.
  EXPECT_EQ(cap.byCapabilityLow, 5);
  EXPECT_EQ(cap.bColorOffset, 1);
  EXPECT_EQ(cap.bCapabilityBit17, 1);
  EXPECT_EQ(cap.bCapabilityBit16, 0);
  EXPECT_EQ(cap.usWord2Low, 1);
  EXPECT_EQ(cap.usWord2High, 2);
  EXPECT_EQ(cap.usWord3Low, 3);
  EXPECT_EQ(cap.usWord3High, 4);
}

TEST(CmdViewerReportsTest, VolumeReportKeepsRawVolumes) {
  // Speaker on with volume 60, microphone off with volume 120 (clamping is the device manager's).
  const auto bytes = Words({0, (120u << 9) | (60u << 1) | 1, 0x00000003});
  CPacket p = Reader(bytes);
  const VolumeReport v = ReadVolumeReport(p);
  EXPECT_EQ(v.bSpkEnable, 1u);
  EXPECT_EQ(v.bVolSpeaker, 60);
  EXPECT_EQ(v.bMicEnable, 0u);
  EXPECT_EQ(v.bVolMicrophone, 120);
  EXPECT_EQ(v.bMicrophoneType, 3);
}

TEST(CmdViewerReportsTest, VideoReportFieldsAndFallbacks) {
  // Frame rate in the top five bits (25), bitrate from bit 9 (1500), resolution from bit 5 (7),
  // and the low frame rate in the bottom five bits (15).
  const uint32_t w1 = (25u << 27) | (1500u << 9) | (7u << 5) | 15u;
  const uint32_t w2 = 0x30000321;  // format 1, standard 2, rate control 3, top nibble 3
  {
    // The whole second word is kept as the colour word. A sixth word of 1 sets the main-channel
    // flag.
    const auto bytes = Words({0, w1, w2, 0, 0, 1});
    CPacket p = Reader(bytes);
    const VideoReport v = ReadVideoReport(p, 2);
    EXPECT_EQ(v.byFrameRateLow, 15);
    EXPECT_EQ(v.byResolution, 7);
    EXPECT_EQ(v.usBitrate, 1500);
    EXPECT_EQ(v.byFrameRate, 25);
    EXPECT_EQ(v.dwColorWord, w2);
    EXPECT_EQ(v.byVideoFormat, 1);
    EXPECT_EQ(v.byVideoStandard, 2);
    EXPECT_EQ(v.byRateControl, 3);
    EXPECT_EQ(v.byW2Bits28, 3);
    EXPECT_EQ(v.bMainChannel, 1);
  }
  {
    // First frame rate 0: word 3's low byte replaces both; category 0 forces the format to 1.
    const auto bytes = Words({0, (20u << 27) | (7u << 5), 0x00000002, 0x0000011E, 0, 0});
    CPacket p = Reader(bytes);
    const VideoReport v = ReadVideoReport(p, 0);
    EXPECT_EQ(v.byFrameRateLow, 0x1E);
    EXPECT_EQ(v.byFrameRate, 0x1E);
    EXPECT_EQ(v.byVideoFormat, 1);
  }
}

TEST(CmdViewerReportsTest, SensorReportsNeedTheQueryMark) {
  // Word 2's bytes from the top give AH 0x80, AC 0x7F and AB 0x10. Word 3 gives AS 0x11, sharpness
  // 0x22 and frequency 0x33. Word 4 gives the horizontal and vertical values 4 and 5, and word 5
  // gives mode 6 and target Y 7.
  const auto bytes = Words({0, 0x807F10AE, 0x00332211, 0x00000504, 0x00000706});
  CPacket p = Reader(bytes);
  const SensorWords words = ReadSensorWords(p);
  const auto r9900 = DecodeSensor9900(words);
  ASSERT_TRUE(r9900);
  EXPECT_EQ(r9900->b140AB, 0x10);
  EXPECT_EQ(r9900->b140AC, 0x7F);
  EXPECT_EQ(r9900->b140AH, 0x80);
  EXPECT_EQ(r9900->b140AS, 0x11);
  EXPECT_EQ(r9900->b140GHorizontal, 4);
  EXPECT_EQ(r9900->b140GVertical, 5);
  const auto r9p031 = DecodeSensor9P031(words);
  ASSERT_TRUE(r9p031);
  EXPECT_EQ(r9p031->b140GSharpness, 0x22);
  EXPECT_EQ(r9p031->b140GFreq, 0x33);
  EXPECT_EQ(r9p031->b140GMode, 6);
  EXPECT_EQ(r9p031->b140GTargetY, 7);

  // A short report reads as zero words: no mark, no report.
  const auto shortBytes = Words({0});
  CPacket q = Reader(shortBytes);
  EXPECT_FALSE(DecodeSensor9900(ReadSensorWords(q)));
}

TEST(CmdViewerReportsTest, MotionClampsThresholdAndSensitivity) {
  const struct {
    uint8_t byThreshold, bySen;
    uint8_t byExpectThreshold, byExpectSen;
  } cases[] = {{0, 59, 10, 89}, {30, 60, 30, 60}, {255, 99, 255, 99}, {1, 100, 1, 89}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int{c.bySen});
    // Flags 0xEE: areas I-III enabled (bits 1-3) and alert lines (bits 5-7).
    const auto bytes = Words({uint32_t{c.byThreshold} << 24, 0x04030201, 0x08070605, 0x0C0B0A09,
                              0xEE000000u | uint32_t{c.bySen} << 16 | 70u << 8 | c.bySen});
    CPacket p = Reader(bytes);
    const MotionParam m = ReadMotionParam(p);
    EXPECT_EQ(m.bThreshold, c.byExpectThreshold);
    EXPECT_EQ(m.bSen[0], c.byExpectSen);
    EXPECT_EQ(m.bSen[1], 70);
    EXPECT_EQ(m.bSen[2], c.byExpectSen);
    // The rectangle bytes come from words 2-4 in little-endian order: bLeft[1] is the low byte of
    // 0x08070605, and bBottom[2] is the top byte of 0x0C0B0A09.
    EXPECT_EQ(m.bLeft[1], 5);
    EXPECT_EQ(m.bBottom[2], 12);
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(m.bEnable[i] && m.bMotion[i]);
  }
}

TEST(CmdViewerReportsTest, AlarmTimeEndOnlyWithTwelveBytes) {
  const auto full = Words({0, 0x0800, 0x1130});
  CPacket p = Reader(full);
  const AlarmTime t = ReadAlarmTime(p);
  EXPECT_EQ(t.dwStartTime, 0x0800u);
  EXPECT_EQ(t.dwEndTime, 0x1130u);
  const auto start = Words({0, 0x0800});
  CPacket q = Reader(start);
  // With only eight bytes the end time reads as 0.
  EXPECT_EQ(ReadAlarmTime(q).dwEndTime, 0u);
}

TEST(CmdViewerReportsTest, RtspStreamWords) {
  // Bitrate in the top 16 bits, frame rate from bit 9, format from bit 6, resolution from bit 2,
  // and value 2 in the low bits as the rate flag; the sub word leaves it clear.
  const uint32_t main = (2048u << 16) | (30u << 9) | (1u << 6) | (9u << 2) | 2;
  const uint32_t sub = (256u << 16) | (15u << 9) | (3u << 6) | (4u << 2);
  const auto bytes = Words({0, 0x00050001, main, sub});
  CPacket p = Reader(bytes);
  const RtspReport r = ReadRtspReport(p);
  // Word 2's low half is the authentication flag and its high half is kept as 5. With no fifth
  // word, the last value reads as 0.
  EXPECT_EQ(r.bEnableAuthenticate, 1);
  EXPECT_EQ(r.usEnableHigh, 5);
  EXPECT_EQ(r.bMainRateFlag, 1);
  EXPECT_EQ(r.byMainResolution, 9);
  EXPECT_EQ(r.byMainVideoFormat, 1);
  EXPECT_EQ(r.byMainFrameRate, 30);
  EXPECT_EQ(r.usMainBitrate, 2048);
  EXPECT_EQ(r.bSubRateFlag, 0);
  EXPECT_EQ(r.bySubResolution, 4);
  EXPECT_EQ(r.bySubVideoFormat, 3);
  EXPECT_EQ(r.bySubFrameRate, 15);
  EXPECT_EQ(r.usSubBitrate, 256);
  EXPECT_EQ(r.dwLastValue, 0u);
}

TEST(CmdViewerReportsTest, SnapshotServerUnpacksItsBytes) {
  // op 0, enable byte 0x55 (on, resolution 2, count 5), mode 0x29 (timer, region 2, DI), interval 30.
  std::vector<uint8_t> bytes = Words({0});
  for (uint8_t b : {0x55, 0x29, 0x00, 0x1E}) bytes.push_back(b);
  for (uint8_t b : Words({0x0A000001, 2121, 7})) bytes.push_back(b);
  CPacket p = Reader(bytes);
  const SnapshotServerInfo s = ReadSnapshotServer(p);
  EXPECT_EQ(s.bEnableSnapshotServer, 1);
  EXPECT_EQ(s.ucPicResolution, 2);
  EXPECT_EQ(s.ucPicCount, 5);
  EXPECT_EQ(s.bSendInTimer, 1);
  EXPECT_EQ(s.b485Send, 0);
  EXPECT_EQ(s.bRegion1Send, 0);
  EXPECT_EQ(s.bRegion2Send, 1);
  EXPECT_EQ(s.bRegion3Send, 0);
  EXPECT_EQ(s.bRegionDISend, 1);
  // Bytes 00 1E read as a big-endian 30. Then come three words: server address, port and session
  // mode.
  EXPECT_EQ(s.usTimeInterval, 30);
  EXPECT_EQ(s.ulServerIP, 0x0A000001u);
  EXPECT_EQ(s.ulServerPort, 2121u);
  EXPECT_EQ(s.ulSessionMode, 7u);
}

// Each of these reads needs four words, so twelve bytes throw.
TEST(CmdViewerReportsTest, ShortSubReportsThrow) {
  const auto three = Words({1, 2, 3});
  CPacket a = Reader(three);
  EXPECT_THROW(ReadCapability(a), CParserException);
  CPacket b = Reader(three);
  EXPECT_THROW(ReadRtspReport(b), CParserException);
  CPacket c = Reader(three);
  EXPECT_THROW(ReadMotionParam(c), CParserException);
  CPacket d = Reader(three);
  EXPECT_THROW(ReadWords(d, 4), CParserException);
}

TEST(CmdViewerReportsTest, PresetListReplacesTheKeptMap) {
  // Header: kept byte 0x01, name length 8, two presets.
  std::vector<uint8_t> bytes = Words({0x01080002, 3});
  for (char c : std::string("Gate\0\0\0\0", 8)) bytes.push_back(static_cast<uint8_t>(c));
  for (uint8_t b : Words({7})) bytes.push_back(b);
  bytes.insert(bytes.end(), 8, 0);  // empty name
  PresetList list;
  list.mapNames[9] = "Old";
  CPacket p = Reader(bytes);
  ReadPresetList(p, list);
  EXPECT_EQ(list.byHeaderByte, 1);
  EXPECT_EQ(list.byNameLength, 8);
  EXPECT_EQ(list.usCount, 2);
  EXPECT_EQ(list.mapNames.at(3), "Gate");
  // An all-zero name is stored as a single space.
  EXPECT_EQ(list.mapNames.at(7), " ");
  EXPECT_EQ(list.mapNames.count(9), 0u) << "a name of the previous list kept";

  // A list cut inside its second entry changes nothing.
  bytes.resize(bytes.size() - 3);
  PresetList other;
  CPacket q = Reader(bytes);
  EXPECT_THROW(ReadPresetList(q, other), CParserException);
  EXPECT_TRUE(other.mapNames.empty());
  EXPECT_EQ(other.usCount, 0);
}
