// Answers and requests with codes of their own: layouts byte for byte, optional fields, clamps.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "net/ParserException.h"
#include "protocol/CmdMail.h"
#include "protocol/CmdMedia.h"
#include "protocol/CmdNetwork.h"
#include "protocol/CmdPatrol.h"
#include "protocol/CmdRecording.h"
#include "protocol/CmdSystem.h"
#include "protocol/Des.h"

namespace {
// A fixture written field by field, big-endian.
class Bytes {
 public:
  // Every multi-byte value is written high byte first; U32 is two U16 writes, so 0x7F000001 gives
  // 7F 00 00 01.
  Bytes& U8(uint8_t v) { return Raw({v}); }
  Bytes& U16(uint16_t v) { return Raw({static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)}); }
  Bytes& U32(uint32_t v) { return U16(static_cast<uint16_t>(v >> 16)).U16(static_cast<uint16_t>(v)); }
  // Writes a fixed-width field that is zero-padded and cut at nWidth with no terminator; "ab" at
  // width 4 gives 61 62 00 00.
  Bytes& Text(const std::string& s, size_t nWidth) {
    std::vector<uint8_t> field(nWidth, 0);
    std::copy_n(s.begin(), std::min(s.size(), nWidth), field.begin());
    m_bytes.insert(m_bytes.end(), field.begin(), field.end());
    return *this;
  }
  Bytes& Raw(std::initializer_list<uint8_t> b) {
    m_bytes.insert(m_bytes.end(), b);
    return *this;
  }
  Bytes& Fill(uint8_t v, size_t n) {
    m_bytes.insert(m_bytes.end(), n, v);
    return *this;
  }
  const std::vector<uint8_t>& Get() const { return m_bytes; }
  CPacket Reader() const { return CPacket(m_bytes.data(), m_bytes.size()); }

 private:
  std::vector<uint8_t> m_bytes;
};

// Proof bytes placed at the front of the start-video, stop-video and record-settings set requests.
// Their distinct values make any misplaced byte show up.
const std::array<uint8_t, 16> PROOF = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16};
}  // namespace

// Port rule: kind 0 uses 8103 for either stream. Kinds 1 and 2 use 8106/8107 and 8110/8111 for the
// first and second stream. The unlisted kind 7 falls back to 8103.
TEST(CmdMediaTest, StartVideoBodyAndPortRule) {
  const struct {
    uint32_t dwKind;
    bool bSecond;
    uint16_t usPort;
  } cases[] = {{0, false, 8103}, {0, true, 8103}, {1, false, 8106}, {1, true, 8107},
               {2, false, 8110}, {2, true, 8111}, {7, false, 8103}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dwKind);
    Bytes expected;
    expected.Raw({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    // The body is the proof, the address, the port, a zero byte and the kind as one byte.
    expected.U32(0x7F000001).U16(c.usPort).U8(0).U8(static_cast<uint8_t>(c.dwKind));
    EXPECT_EQ(BuildStartVideoBody(PROOF, 0x7F000001, c.dwKind, c.bSecond), expected.Get());
  }
  // The stop body is just the proof.
  EXPECT_EQ(BuildStopVideoBody(PROOF), CmdBody(PROOF.begin(), PROOF.end()));
}

TEST(CmdMediaTest, AudioBodyAndItsLimit) {
  std::vector<uint8_t> data(480, 0x5A);
  // Camera id wire bytes 11 22 33 44, held as 0x44332211, go out in the same order.
  const CmdBody body = BuildAudioBody(0x0102, 0x44332211, data);
  ASSERT_EQ(body.size(), 488u);
  EXPECT_EQ((std::vector<uint8_t>(body.begin(), body.begin() + 8)),
            (std::vector<uint8_t>{0x81, 0x00, 0x01, 0x02, 0x11, 0x22, 0x33, 0x44}));
  EXPECT_EQ(body.back(), 0x5A);
  // 481 data bytes give an empty body, so 480 is the largest size accepted.
  data.push_back(0);
  EXPECT_TRUE(BuildAudioBody(0, 0x44332211, data).empty());
}

// A 4-byte answer reads as status 2 with flag 0. With 9 bytes the status is the second word (5),
// and byte 0x03 reads as flag 1.
TEST(CmdMediaTest, StartVideoAnswerStatusAndFlag) {
  {
    const Bytes b = Bytes().Raw({9, 8, 7, 6});
    CPacket p = b.Reader();
    const StartVideoAnswer a = ReadStartVideoAnswer(p);
    EXPECT_EQ(a.dwStatus, 2u);
    EXPECT_EQ(a.byFlag, 0);
  }
  {
    const Bytes b = Bytes().U32(0).U32(5).U8(0x03);
    CPacket p = b.Reader();
    const StartVideoAnswer a = ReadStartVideoAnswer(p);
    EXPECT_EQ(a.dwStatus, 5u);
    EXPECT_EQ(a.byFlag, 1);
  }
}

// Two 16-byte text fields; the version is the second, and the first is skipped.
TEST(CmdMediaTest, VersionIsTheSecondField) {
  const Bytes b = Bytes().Text("HW-1", 16).Text("V2.3.4.5678", 16);
  CPacket p = b.Reader();
  EXPECT_EQ(FieldText(ReadVersionReport(p).szVersion), "V2.3.4.5678");
}

// Layout: time zone, a 16-bit word, a 32-byte server name, the daylight byte and three words, with
// the camera date in the third. The trailing word and byte are optional and read as 0 when absent.
TEST(CmdSystemTest, NtpWithAndWithoutOptionalFields) {
  Bytes b;
  b.U16(480).U16(1).Text("pool.ntp.org", 32).U8(1).U32(24).U32(0x00103746).U32(0x00261214);
  {
    CPacket p = b.Reader();
    const NtpInfo n = ReadNtpInfo(p);
    EXPECT_EQ(n.usTimeZone, 480);
    EXPECT_EQ(FieldText(n.szNtpServer), "pool.ntp.org");
    EXPECT_EQ(n.bDaylightSaving, 1);
    EXPECT_EQ(n.dwCameraDate, 0x00261214u);
    EXPECT_EQ(n.dwKeptD4, 0u);
  }
  // Appending the optional word and byte to the same bytes, then reading again, fills them in.
  b.U32(0xDEAD).U8(9);
  CPacket p = b.Reader();
  const NtpInfo n = ReadNtpInfo(p);
  EXPECT_EQ(n.dwKeptD4, 0xDEADu);
  EXPECT_EQ(n.byKeptE, 9);
}

// The body is a 32-byte name field and a flag byte.
TEST(CmdSystemTest, SetNameCutsAtThirtyTwoBytes) {
  const std::string szLong(40, 'x');
  const CmdBody body = BuildSetNameBody(szLong, true);
  ASSERT_EQ(body.size(), 33u);
  EXPECT_EQ(std::string(body.begin(), body.begin() + 32), std::string(32, 'x'));
  EXPECT_EQ(body[32], 1);
  // A two-byte character across the limit is left out whole.
  const CmdBody cut = BuildSetNameBody(std::string(31, 'a') + "\xC3\xA9", false);
  EXPECT_EQ(cut[30], 'a');
  EXPECT_EQ(cut[31], 0);
  EXPECT_EQ(cut[32], 0);
}

// The body is the old password's 16 bytes and then the new one's, enciphered in 8-byte blocks with
// the key set from the old password. Deciphering with that key restores both, and the final memcmp
// shows the body is not plain text.
TEST(CmdSystemTest, PasswordChangeEnciphersOldThenNewUnderTheOldKey) {
  std::array<uint8_t, 16> oldPassword{}, newPassword{};
  std::memcpy(oldPassword.data(), "admin123", 8);
  std::memcpy(newPassword.data(), "s3cret-longer-pw", 16);
  const CmdBody body = BuildPasswordChangeBody(oldPassword, newPassword);
  ASSERT_EQ(body.size(), 32u);
  const CDesKey key = DesSetKey(oldPassword.data());
  std::array<uint8_t, 32> plain{};
  for (size_t i = 0; i < 32; i += 8) DesDecryptBlock(key, &body[i], &plain[i]);
  EXPECT_TRUE(std::equal(oldPassword.begin(), oldPassword.end(), plain.begin()));
  EXPECT_TRUE(std::equal(newPassword.begin(), newPassword.end(), plain.begin() + 16));
  EXPECT_NE(std::memcmp(body.data(), plain.data(), 32), 0);
}

TEST(CmdRecordingTest, SdSettingsAnswerAndSetRequest) {
  Bytes fields;
  // Layout: size limit, flags, boot-up recording, a byte, schedule type, a byte, a 3-byte hour
  // mask, weekday mask, 4 bytes, 24 hour-plan bytes, 5 kept bytes, a kept byte, then the session
  // word.
  fields.U32(512000).U8(0x05).U8(1).U8(0).U8(3).U8(1).Raw({0xFF, 0x0F, 0x00}).U8(0x7F).Raw({1, 2, 3, 4});
  for (uint8_t h = 0; h < 24; ++h) fields.U8(h);
  fields.Raw({0xA1, 0xA2, 0xA3, 0xA4, 0xA5}).U8(0xB1);
  // Session word: bitrate in the top 16 bits, frame rate from bit 9, resolution from bit 2.
  fields.U32((1024u << 16) | (25u << 9) | (7u << 2) | 0x3);  // two low bits outside the named fields
  CPacket p = fields.Reader();
  RecordSettings s = ReadSdRecordSettings(p);
  EXPECT_EQ(s.dwSizeLimit, 512000u);
  EXPECT_EQ(s.byFlags, 5);
  EXPECT_EQ(s.bBootUpRecording, 1);
  EXPECT_EQ(s.byScheduleType, 3);
  EXPECT_EQ(s.byHourMask[1], 0x0F);
  EXPECT_EQ(s.byWeekdayMask, 0x7F);
  EXPECT_EQ(s.byHourPlan[23], 23);
  EXPECT_EQ(s.byKept[4], 0xA5);
  EXPECT_EQ(s.byKeptByte, 0xB1);
  EXPECT_EQ(s.byFrameRate, 25);
  EXPECT_EQ(s.byResolution, 7);
  EXPECT_EQ(s.usBitrate, 1024);

  // The set request is the proof and the same fields, with the session word rebuilt.
  std::copy(PROOF.begin(), PROOF.end(), s.byProof);
  s.usBitrate = 2000;
  CmdBody expected(PROOF.begin(), PROOF.end());
  expected.insert(expected.end(), fields.Get().begin(), fields.Get().end() - 4);
  // The two low bits 0x3 read from the answer are carried into the rebuilt word, while the bitrate
  // changes to 2000.
  const uint32_t dwSession = (2000u << 16) | (25u << 9) | (7u << 2) | 0x3;
  for (int shift = 24; shift >= 0; shift -= 8) expected.push_back(static_cast<uint8_t>(dwSession >> shift));
  EXPECT_EQ(BuildSdRecordSettingsBody(s), expected);

  // Too short for the session word: dropped.
  CPacket cut(fields.Get().data(), fields.Get().size() - 1);
  EXPECT_THROW(ReadSdRecordSettings(cut), CParserException);
}

TEST(CmdRecordingTest, NasSettingsAnswerAndSetRequest) {
  Bytes fields;
  // Layout: a word, the NAS address, flags, the path (32 bytes), the user (16) and the password
  // (16), followed by schedule bytes, kept bytes and the session word.
  fields.U32(2048).U32(0xC0A80164).U8(0x4D).Text("/share/cam", 32).Text("user", 16).Text("pw", 16);
  fields.U8(1).U8(1).U8(0).Raw({0xFF, 0xFF, 0xFF}).U8(0).Raw({0, 0, 0, 0}).Fill(0, 24);
  fields.Raw({1, 2, 3, 4, 5, 6}).U8(7).U32((512u << 16) | (15u << 9) | (4u << 2));
  CPacket p = fields.Reader();
  RecordSettings s = ReadNasRecordSettings(p);
  EXPECT_EQ(s.dwNasAddress, 0xC0A80164u);
  EXPECT_EQ(s.byFlags, 0x4D);
  EXPECT_EQ(FieldText(s.szNasPath), "/share/cam");
  EXPECT_EQ(FieldText(s.szNasPassword), "pw");
  EXPECT_EQ(s.byKept[5], 6);
  EXPECT_EQ(s.byKeptByte, 7);
  EXPECT_EQ(s.usBitrate, 512);
  std::copy(PROOF.begin(), PROOF.end(), s.byProof);
  // The set request is the proof followed by the answer's bytes unchanged, session word included.
  CmdBody expected(PROOF.begin(), PROOF.end());
  expected.insert(expected.end(), fields.Get().begin(), fields.Get().end());
  EXPECT_EQ(BuildNasRecordSettingsBody(s), expected);
}

// The used size is the third word, not the second. A fourth, single byte is the optional flag, 0
// when absent.
TEST(CmdRecordingTest, SdInfoFlagIsOptional) {
  const Bytes three = Bytes().U32(1000).U32(55).U32(200);
  CPacket p = three.Reader();
  const SDInfo info = ReadSDInfo(p);
  EXPECT_EQ(info.dwCapacityMB, 1000u);
  EXPECT_EQ(info.dwUsedMB, 200u);
  EXPECT_EQ(info.bRecordWithoutEnd, 0);
  const Bytes four = Bytes().U32(1).U32(2).U32(3).U8(1);
  CPacket q = four.Reader();
  EXPECT_EQ(ReadSDInfo(q).bRecordWithoutEnd, 1);
}

TEST(CmdMailTest, AnswerSubstitutesTheBuiltInSenderAndReadsFiveRecipients) {
  const MailSenderDefaults defaults{"IPCam", "alarm@example.org"};
  Bytes b;
  // Offsets: server 0, account 64, a byte at 128, sender 129, password 193, flags 257. The sender
  // "ipCAM" differs from the defaults' name only in letter case.
  b.Text("smtp.example.org", 64).Text("account", 64).U8(1).Text("ipCAM", 64).Text("pw", 64).U8(0x1A);
  b.Text("Alarm <TIME>", 128).Text("kept", 64).Text("<NETCAMNAME> <MOTIONDESC>", 256).U8(6);
  for (int i = 0; i < 6; ++i) b.Text("r" + std::to_string(i) + "@example.org", 64);
  CPacket p = b.Reader();
  const MailInfo m = ReadMailInfo(p, defaults);
  EXPECT_EQ(FieldText(m.szSender), "alarm@example.org");
  // bEnable keeps the whole flags byte, 0x1A, while bits 0-3 (0xA here) split into the areas.
  EXPECT_EQ(m.bEnable, 0x1A);
  EXPECT_EQ(m.bArea1, 0);
  EXPECT_EQ(m.bArea2, 1);
  EXPECT_EQ(m.bArea3, 0);
  EXPECT_EQ(m.bAreaDI, 1);
  // Six recipients are announced and five are read, leaving the sixth 64-byte field unread.
  EXPECT_EQ(m.byRecipientCount, 5);
  EXPECT_EQ(FieldText(m.szRecipients[4]), "r4@example.org");
  EXPECT_EQ(p.Remaining(), 64u);  // the sixth is not read

  // The set request: same fields, flags (enable << 4) | areas, count then the recipients.
  const CmdBody body = BuildMailInfoBody(m);
  std::vector<uint8_t> expected(b.Get().begin(), b.Get().end() - 64);
  // Clears the 64-byte sender field at 129 before writing the default address into it.
  std::fill_n(expected.begin() + 64 + 64 + 1, 64, 0);
  std::memcpy(expected.data() + 129, "alarm@example.org", 17);
  expected[129 + 64 + 64] = 0x1A;
  // 257 + 1 + 128 + 64 + 256 = 706, the count byte, which is sent as 5 rather than the announced
  // 6.
  expected[129 + 64 + 64 + 1 + 128 + 64 + 256] = 5;
  EXPECT_EQ(body, expected);
}

TEST(CmdMailTest, OtherSenderStaysAndDoBytesRoundTrip) {
  Bytes b;
  // A sender at offset 129 is kept when the defaults are empty.
  b.Fill(0, 129).Text("me@example.org", 64).Fill(0, 64).U8(0).Fill(0, 128 + 64 + 256).U8(0);
  CPacket p = b.Reader();
  EXPECT_EQ(FieldText(ReadMailInfo(p, MailSenderDefaults{}).szSender), "me@example.org");

  // 0x09 sets bits 0 and 3 (DO area 1 and DI), and 0x06 sets bits 1 and 2 (SMS areas 2 and 3).
  // Building the body gives the same two bytes back.
  const Bytes d = Bytes().U8(0x09).U8(0x06);
  CPacket q = d.Reader();
  const DoInfo info = ReadDoInfo(q);
  EXPECT_EQ(info.bDoArea1, 1);
  EXPECT_EQ(info.bDoDI, 1);
  EXPECT_EQ(info.bSmsArea2, 1);
  EXPECT_EQ(info.bSmsArea3, 1);
  EXPECT_EQ(BuildDoInfoBody(info), d.Get());
}

TEST(CmdNetworkTest, SmallAnswersAndRequests) {
  const Bytes upnp = Bytes().U8(1).U8(2).U8(3).U8(0xA5).U16(8080).U16(9090);
  CPacket a = upnp.Reader();
  const UpnpStatus u = ReadUpnpStatus(a);
  // Byte 0xA5 splits into nibbles 5 and 0xA. Of the two 16-bit words, the second is the external
  // application port.
  EXPECT_EQ(u.byLowNibble, 5);
  EXPECT_EQ(u.byHighNibble, 0xA);
  EXPECT_EQ(u.usExternalAppPort, 9090);

  const Bytes port = Bytes().U32(0).U16(5000).U16(80).U16(554);
  CPacket b = port.Reader();
  const CameraPortInfo info = ReadCameraPort(b);
  // The leading word is skipped. The port is the first 16-bit value and the stream port the third.
  EXPECT_EQ(info.usPort, 5000);
  EXPECT_EQ(info.usStreamPort, 554);
  EXPECT_EQ(BuildCameraPortBody(CAMERA_PORT_OP_SET, 5000), Bytes().U16(1).U16(5000).Get());

  // The query body is the operation byte, the address byte and a 16-bit baud rate.
  EXPECT_EQ(BuildDomeBody(DOME_OP_QUERY, 0, 0), Bytes().U8(1).U8(0).U16(0).Get());
  const Bytes dome = Bytes().U8(12).U16(9600);
  CPacket c = dome.Reader();
  const DomeInfo d = ReadDomeInfo(c);
  EXPECT_EQ(d.byAddress, 12);
  EXPECT_EQ(d.usBaudRate, 9600);
  // An address byte followed by only one baud byte is too short.
  const Bytes shortDome = Bytes().U8(12).U8(0x25);
  CPacket e = shortDome.Reader();
  EXPECT_THROW(ReadDomeInfo(e), CParserException);

  // A count byte, then that many frame-rate bytes.
  const Bytes frames = Bytes().U8(3).Raw({5, 10, 20});
  CPacket f = frames.Reader();
  const FrameRangeTable t = ReadFrameRange(f);
  EXPECT_EQ(t.nCount, 3);
  EXPECT_EQ(t.nFrameRates[2], 20);

  SnapshotAccountSettings account{1, 0x0A000002, 21, 1, "ftpuser", "ftppw"};
  // Enable byte, address word, 16-bit port, a byte, then the user and password in 32-byte fields.
  EXPECT_EQ(BuildSnapshotAccountBody(account),
            Bytes().U8(1).U32(0x0A000002).U16(21).U8(1).Text("ftpuser", 32).Text("ftppw", 32).Get());
}

TEST(CmdNetworkTest, RtmpBlock) {
  // Each row is an enable byte, a length byte and 126 URL bytes, so two rows make 256 bytes. A
  // 126-byte URL fills its field with no terminator.
  const std::string szUrl1 = "rtmp://a.example/live/" + std::string(104, 'k');  // 126 bytes
  const RtmpSettings rtmp = MakeRtmpSettings(true, szUrl1, false, "");
  Bytes expected;
  expected.U8(1).U8(126).Text(szUrl1, 126).U8(0).U8(0).Fill(0, 126);
  EXPECT_EQ(BuildRtmpBody(rtmp), expected.Get());

  CPacket p = expected.Reader();
  const RtmpSettings read = ReadRtmpSettings(p);
  EXPECT_EQ(RtmpUrlText(read.url[0]), szUrl1);
  EXPECT_EQ(RtmpUrlText(read.url[1]), "");
  // One byte short of the second row.
  CPacket cut(expected.Get().data(), 255);
  EXPECT_THROW(ReadRtmpSettings(cut), CParserException);
}

TEST(CmdPatrolTest, QueryIsTwentyFourBytes) {
  // Operation 0, enable 0, group count 10, ten pairs of (group number, 0 presets) and a zero range
  // count: 3 + 20 + 1 = 24 bytes.
  EXPECT_EQ(BuildPatrolQueryBody(),
            (CmdBody{0, 0, 10, 0, 0, 1, 0, 2, 0, 3, 0, 4, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9, 0, 0}));
}

TEST(CmdPatrolTest, SetSendsTenGroupsAndTheRanges) {
  PatrolSchedule s;
  s.byOperation = PATROL_OP_SET;
  s.bEnable = 1;
  s.byGroupCount = 2;
  s.groups[1].byPresetCount = 2;
  s.groups[1].byPresets[0] = 5;
  s.groups[1].byPresets[1] = 3;
  s.byTimeRangeCount = 1;
  s.ranges[0] = {1, {}, 0x0800, 0x0900};
  Bytes expected;
  // Each group is its number, its preset count and its presets. The empty groups 0 and 2-9 each go
  // out as number and 0.
  expected.U8(1).U8(1).U8(10).U8(0).U8(0).U8(1).U8(2).U8(5).U8(3);
  for (uint8_t g = 2; g < 10; ++g) expected.U8(g).U8(0);
  // A range count of 1, then the range's group number and its start and end words.
  expected.U8(1).U8(1).U32(0x0800).U32(0x0900);
  EXPECT_EQ(BuildPatrolScheduleBody(s), expected.Get());
  // Building the body raises the caller's group count to 10.
  EXPECT_EQ(s.byGroupCount, 10);
}

TEST(CmdPatrolTest, AnswerClampsCountsAndGroups) {
  Bytes b;
  b.U8(0).U8(1).U8(12);        // twelve groups announced, ten read
  b.U8(2).U8(70).Fill(7, 64);  // seventy presets announced, sixty-four read
  b.U8(10).U8(1).U8(9);        // group number 10: read and dropped
  // The group numbers are 0, 1, 3, 3, 4, 5, 6, 7, so eight more empty groups make ten in all.
  for (uint8_t g = 0; g < 8; ++g) b.U8(g == 2 ? 3 : g).U8(0);
  b.U8(11);                          // eleven ranges announced, ten read
  b.U8(12).U32(0x0800).U32(0x0900);  // group above 9 stored as 9
  for (int j = 1; j < 10; ++j) b.U8(1).U32(0).U32(0);
  CPacket p = b.Reader();
  const PatrolSchedule s = ReadPatrolSchedule(p);
  EXPECT_EQ(s.bEnable, 1);
  EXPECT_EQ(s.byGroupCount, 10);
  EXPECT_EQ(s.groups[2].byPresetCount, 64);
  EXPECT_EQ(s.groups[2].byPresets[63], 7);
  EXPECT_EQ(s.byTimeRangeCount, 10);
  EXPECT_EQ(s.ranges[0].byGroupNumber, 9);
  EXPECT_EQ(s.ranges[0].dwEnd, 0x0900u);
  EXPECT_EQ(p.Remaining(), 0u);  // after sixty-four presets the next group followed

  const Bytes ack = Bytes().U8(1);
  CPacket q = ack.Reader();
  // A one-byte answer fills only the operation, and every other field keeps its default.
  const PatrolSchedule a = ReadPatrolSchedule(q);
  EXPECT_EQ(a.byOperation, 1);
  EXPECT_EQ(a.bEnable, 0);

  CPacket cut(b.Get().data(), b.Get().size() - 1);
  // One byte short inside the last range.
  EXPECT_THROW(ReadPatrolSchedule(cut), CParserException);
}
