// Viewer commands the client sends: sub-command and parameter words of every builder, laid out as
// the protocol table gives them, and the check value computed by zlib over the little-endian form.
#include <gtest/gtest.h>
#include <zlib.h>

#include <array>
#include <string>
#include <vector>

#include "protocol/CmdViewer.h"

namespace {
// Reads four body bytes starting at nOffset as one big-endian word, so bytes 00 00 00 10 give
// 0x10; nOffset + 3 must lie inside the body. The tests read the six words at offsets 4 to 24 and
// the check value at 28.
uint32_t WordAt(const ViewerCommandBody& body, size_t nOffset) {
  return uint32_t{body[nOffset]} << 24 | uint32_t{body[nOffset + 1]} << 16 |
         uint32_t{body[nOffset + 2]} << 8 | body[nOffset + 3];
}

// Recomputes the check value apart from the builders: the four leading bytes every body starts
// with, then each of the six words low byte first, run through zlib's crc32 with a zero seed. The
// body stores the words big-endian, but the check covers this little-endian form, so word 0x10
// adds 10 00 00 00 here.
uint32_t ZlibCheck(const std::array<uint32_t, 6>& words) {
  std::vector<uint8_t> bytes = {0x50, 2, 0, 0};
  for (uint32_t w : words)
    for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(w >> shift));
  return static_cast<uint32_t>(crc32(0L, bytes.data(), static_cast<uInt>(bytes.size())));
}

// Pairs a builder's output with the six words it must contain; szName labels the case in
// SCOPED_TRACE.
struct ViewerCase {
  std::string szName;
  ViewerCommandBody body;
  std::array<uint32_t, 6> words;  // S, P1..P5
};

MotionParam SampleMotion() {
  MotionParam m;
  m.bThreshold = 25;
  m.bEnable[0] = 1;
  m.bEnable[2] = 1;
  m.bMotion[2] = 1;  // area III is an alert line
  m.bSen[0] = 60;
  m.bSen[1] = 89;
  m.bSen[2] = 99;
  m.bLeft[0] = 1, m.bTop[0] = 2, m.bRight[0] = 3, m.bBottom[0] = 4;
  m.bLeft[2] = 0x10, m.bTop[2] = 0x20, m.bRight[2] = 0x30, m.bBottom[2] = 0x40;
  return m;
}

// Fed through PackSnapshotServer for the "snapshot set" case. P2 0x5529001E holds the enable byte
// 0x55, the mode byte 0x29 and the interval 30 (0x1E) in its low half; the IP, port and session
// mode follow as P3 to P5.
SnapshotServerInfo SampleSnapshot() {
  SnapshotServerInfo s;
  s.bEnableSnapshotServer = 1;
  s.ucPicResolution = 2;
  s.ucPicCount = 5;
  s.bSendInTimer = 1;
  s.bRegion2Send = 1;
  s.bRegionDISend = 1;
  s.usTimeInterval = 30;
  s.ulServerIP = 0x0A000001;
  s.ulServerPort = 2121;
  s.ulSessionMode = 7;
  return s;
}

// Authenticate 1 and usEnableHigh 0x0102 become P2 0x01020001. The sub stream passes its
// resolution and format unchanged: 256<<16 | 15<<9 | 1<<6 | 4<<2 | 2 = 0x01001E52.
RtspReport SampleRtsp() {
  RtspReport r;
  r.bEnableAuthenticate = 1;
  r.usEnableHigh = 0x0102;
  r.byMainFrameRate = 30, r.byMainResolution = 12, r.byMainVideoFormat = 9, r.usMainBitrate = 2048;
  r.bySubFrameRate = 15, r.bySubResolution = 4, r.bySubVideoFormat = 1, r.usSubBitrate = 256;
  return r;
}

// Nine bytes, so the builder fills two whole groups of four and one partial group, which is
// zero-padded ('h' alone gives 0x68).
const uint8_t PRESET_DATA[] = {0xAB, 0xCD, 0xEF, 0x01, 'N', 'o', 'r', 't', 'h'};

std::vector<ViewerCase> Cases() {
  return {
      {"image parameter", ViewerImageParam(2, 0x90), {0x1, 2, 0x90, 0, 0, 0}},
      // Data groups taken little-endian: AB CD EF 01 -> 0x01EFCDAB, "Nort" -> 0x74726F4E, "h" -> 0x68.
      {"preset name",
       ViewerPtzCommand(PTZ_SET_PRESET_NAME | 5, PRESET_DATA),
       {0x10, 0xC0030005, 0x01EFCDAB, 0x74726F4E, 0x68, 0}},
      {"preset query", ViewerPTZQueryPreset(), {0x10, 0x20050000, 0, 0, 0, 0}},
      {"ptz move", ViewerPtzCommand(PtzMoveWord(PTZ_UP_LEFT, 3, 7)), {0x10, 0x400C0307, 0, 0, 0, 0}},
      {"capability", ViewerQueryCapability(0x7F000001), {0x20, 0x7F000001, 3, 0, 0, 0}},
      {"sensor 9900", ViewerSensorControl8(), {0x100, 0x0801, 0xAE, 0, 0, 0}},
      {"sensor 9P031", ViewerSensorControl13(), {0x100, 0x0D01, 0xAE, 0, 0, 0}},
      {"sensor bytes", ViewerSensor(0xA1, 0x22, 0x33, 0x7F), {0x100, 0x3322A1, 0x7F, 0, 0, 0}},
      {"speaker on", ViewerMicSpeaker(40, 1, 9), {0x800, 80, 9, 0, 0, 0}},
      {"speaker off", ViewerMicSpeaker(40, 0, 0), {0x800, 81, 0, 0, 0, 0}},
      {"time display", ViewerTimeDisplay(true), {0x4000, 1, 0, 0, 0, 0}},
      {"audio channel", ViewerAudioChannel(false, true, true), {0x20000, 0, 0x167, 3, 0, 0}},
      {"load config", ViewerLoadConfig(), {0x400000, 0, 0, 0, 0, 0}},
      {"motion query", ViewerGetMotionParam(), {0x01000000, 3, 0, 0, 0, 0}},
      // Flags: any enabled (bit 0), areas I and III enabled (bits 1, 3), area III alert line (bit 7).
      {"motion set",
       ViewerSetMotionParam(SampleMotion()),
       {0x01000000, 0x19000002, 0x04030201, 0, 0x40302010, 0x8B63593C}},
      // 14 Dec 2026 10:37:46: time bytes 46 37 10 00 and date bytes 14 12 26 00, byte 0 lowest.
      {"clock", ViewerSetClock({2026, 12, 14, 10, 37, 46}), {0x08000000, 0x00103746, 0x00261214, 0, 0, 0}},
      {"reboot", ViewerReboot(), {0x10000000, 1, 0, 0, 0, 0}},
      {"volume", ViewerGetVolume(), {0x20000000, 0, 0, 0, 0, 0}},
      {"mic dialog", ViewerMicDialog(), {0x80000000, 0, 0, 0, 0, 0}},
      {"time format query", ViewerGetTimeFormat(), {0x80000001, 0, 0, 0, 0, 0}},
      {"time format set", ViewerSetTimeFormat(0x83), {0x80000001, 2, 0x83, 0, 0, 0}},
      {"alarm time query", ViewerControlMotionTime(0, 0, 0), {0x80000008, 0, 0, 0, 0, 0}},
      {"alarm time set",
       ViewerControlMotionTime(MOTION_TIME_OP_SET, 0x0800, 0x1130),
       {0x80000008, 1, 0x0800, 0x1130, 0, 0}},
      {"auto scan", ViewerQuaryAutoScan(), {0x80000020, 0, 0, 0, 0, 0}},
      {"rtsp query", ViewerControlRTSP(0, 0, 0, 0, 0), {0x80000080, 0, 0, 0, 0, 0}},
      // Resolution 12 goes out as 9 and format 9 as 7: main = 2048<<16 | 30<<9 | 7<<6 | 9<<2 | 2.
      {"rtsp set", ViewerSetRtsp(SampleRtsp(), true), {0x80000080, 4, 0x01020001, 0x08003DE6, 0x01001E52, 0}},
      {"snapshot query", ViewerControlSnapshotServer(0, 0, 0, 0, 0, 0, 0), {0x80000081, 0, 0, 0, 0, 0}},
      // enable byte: 1 | 2<<1 | 5<<4 = 0x55; mode byte: timer | region 2 | DI = 0x29.
      {"snapshot set",
       ViewerControlSnapshotServer(SNAPSHOT_OP_SET, PackSnapshotServer(SampleSnapshot()).byEnable,
                                   PackSnapshotServer(SampleSnapshot()).byMode, 30, 0x0A000001, 2121, 7),
       {0x80000081, 1, 0x5529001E, 0x0A000001, 2121, 7}},
  };
}
}  // namespace

// Every body must start with 50 02 00 00, carry its six words big-endian, and end with the zlib
// check. A builder that writes the right words but a stale check value fails only the last
// expectation.
TEST(CmdViewerTest, EveryBuilderWritesItsWordsAndCheckValue) {
  for (const ViewerCase& c : Cases()) {
    SCOPED_TRACE(c.szName);
    EXPECT_EQ(c.body[0], 0x50);
    EXPECT_EQ(c.body[1], 0x02);
    EXPECT_EQ(c.body[2], 0x00);
    EXPECT_EQ(c.body[3], 0x00);
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(WordAt(c.body, 4 + 4 * i), c.words[i]) << "word " << i;
    EXPECT_EQ(WordAt(c.body, 28), ZlibCheck(c.words));
  }
}

// Each four-byte data group is written in reverse: AB CD EF 01 goes out as 01 EF CD AB. The short
// final group puts 'h' in its last byte. The data words begin at offset 12, which is P2, and the
// 12 bytes checked cover P2 to P4.
TEST(CmdViewerTest, PtzDataStandsByteReversedOnTheWire) {
  const ViewerCommandBody body = ViewerPtzCommand(0xC0030001, PRESET_DATA);
  const uint8_t wire[] = {0x01, 0xEF, 0xCD, 0xAB, 't', 'r', 'o', 'N', 0, 0, 0, 'h'};
  for (size_t i = 0; i < sizeof wire; ++i) EXPECT_EQ(body[12 + i], wire[i]) << i;
}

// Each decimal field becomes two BCD digits. Time uses hours, minutes, seconds from byte 2 down to
// byte 0, so 23:59:59 gives 0x00235959. Date uses year mod 100, month, day, so 31 Dec 2099 gives
// 0x00991231 and the year 2000 gives 00.
TEST(CmdViewerTest, BcdClockWords) {
  const struct {
    ClockTime t;
    uint32_t dwTime, dwDate;
  } cases[] = {
      {{2000, 1, 1, 0, 0, 0}, 0x00000000, 0x00000101},
      {{2099, 12, 31, 23, 59, 59}, 0x00235959, 0x00991231},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(BcdTimeWord(c.t), c.dwTime);
    EXPECT_EQ(BcdDateWord(c.t), c.dwDate);
  }
}

// A new display format keeps the camera's time-display switch (bit 7) as it is.
TEST(CmdViewerTest, TimeFormatByteKeepsTheTimeDisplaySwitch) {
  // Bit 7 of the current byte survives and the low bits become the new format: 0x85 with format 0
  // gives 0x80, and 0x02 with format 5 gives 0x05.
  const struct {
    uint8_t byCurrent;
    uint8_t byFormat;
    uint8_t byExpected;
  } cases[] = {{0x00, 3, 0x03}, {0x81, 3, 0x83}, {0x85, 0, 0x80}, {0x02, 5, 0x05}};
  // The int cast makes a failing byte print as a number rather than as a character.
  for (const auto& c : cases)
    EXPECT_EQ(TimeFormatByte(c.byCurrent, c.byFormat), c.byExpected) << int(c.byCurrent);
}
