// Offline answers read into their records: Wi-Fi block layout and size limit, 3G dial defaults,
// D-server, 3G status, port and result answers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "EngOffCmdTestSupport.h"
#include "protocol/OffCmdAnswers.h"

namespace {

using namespace offtest;

// Returns a byte pointer at a raw offset into the record, so a test can check bytes that no named
// field covers, such as offsets 29 and 388 below.
const uint8_t* At(const WifiInfo& info, size_t nOffset) {
  return reinterpret_cast<const uint8_t*>(&info) + nOffset;
}

// Reads a full Wi-Fi answer that has web-auth and two survey entries, then checks named fields and
// raw bytes at fixed block offsets.
TEST(EngOffCmdAnswer, WifiAnswerLandsAtTheBlockOffsets) {
  const Bytes body = WifiAnswer(kSerial, true, true, {SurveyEntry("Cafe", 4, 3), SurveyEntry("Lab", 0, 0)});
  CPacket packet(body.data(), body.size());
  WifiInfo info{};
  ASSERT_TRUE(ReadWifiAnswer(packet, info));
  // The reader consumes the whole body, so no trailing bytes are left unread.
  EXPECT_EQ(packet.Remaining(), 0u);
  // The block size counts the body plus 64 more bytes, so it always exceeds the wire length by 64.
  EXPECT_EQ(info.dwSize, body.size() + 64);
  EXPECT_STREQ(info.szSerial, kSerial);
  // Offset 29 has no named field, so it is checked through At.
  EXPECT_EQ(*At(info, 29), 0x29);
  EXPECT_EQ(info.dwCarried32, 0x32323232u);
  EXPECT_EQ(info.stInterface.byHead[3], 4);
  EXPECT_EQ(info.stInterface.dwValues[4], 56u);
  EXPECT_EQ(info.stSettings.byNetworkType, 1);
  EXPECT_EQ(info.stSettings.bEnable, 1);
  EXPECT_EQ(std::string(info.stSettings.szSsid, info.stSettings.bySsidLength), "HomeNet");
  EXPECT_EQ(info.stSettings.byDefaultKeyIndex, 2);
  EXPECT_STREQ(info.stSettings.szWpaPsk, "psk-secret");
  EXPECT_EQ(info.stSettings.byAuthMode, 7);
  EXPECT_EQ(info.stSettings.byEncryptType, 4);
  // The sum is an offset of 225 within the part of the block that starts at 60.
  EXPECT_EQ(*At(info, 60 + 225), 11);
  EXPECT_EQ(info.usSettings288, 0x0288);
  EXPECT_EQ(info.usSettings290, 0x0290);
  EXPECT_EQ(info.stWebAuth.dwACIP, 0xC0A80001u);
  EXPECT_STREQ(info.stWebAuth.szACName, "ac-name");
  EXPECT_EQ(std::string(info.stWebAuth.szPassword, 2), "pw");
  // The 96 is two 48-byte survey entries; the offset 392 + 48 in the last check assumes the same
  // entry size.
  EXPECT_EQ(info.dwSurveyLength, 36u + 4 + 96);
  EXPECT_EQ(info.stSurveyHeader.byLinkQuality, 85);
  // The raw byte at 388 holds the survey count, here 2.
  EXPECT_EQ(*At(info, 388), 2);
  ASSERT_EQ(WifiSurveyEntryCount(info), 2u);
  EXPECT_EQ(std::string(info.arSurvey[0].szSsid, info.arSurvey[0].bySsidLength), "Cafe");
  EXPECT_EQ(info.arSurvey[0].byAuthMode, 4);
  EXPECT_EQ(info.arSurvey[1].bySignal, 70);
  // The second entry starts 48 bytes after the first one at 392, and its SSID starts 8 bytes in,
  // so the byte there is 'L' of "Lab".
  EXPECT_EQ(*At(info, 392 + 48 + 8), 'L');
}

// Without the web-auth and survey parts the body is 292 bytes, so dwSize is 356, and the skipped
// sections stay at their zeroed initial values.
TEST(EngOffCmdAnswer, WifiAnswerWithoutWebAuthOrSurveyLeavesThemZero) {
  const Bytes body = WifiAnswer(kSerial, false, false, {});
  CPacket packet(body.data(), body.size());
  WifiInfo info{};
  ASSERT_TRUE(ReadWifiAnswer(packet, info));
  EXPECT_EQ(info.dwSize, 292u + 64);
  EXPECT_EQ(info.stWebAuth.dwACIP, 0u);
  EXPECT_EQ(info.dwSurveyLength, 0u);
  EXPECT_EQ(WifiSurveyEntryCount(info), 0u);
}

TEST(EngOffCmdAnswer, WifiBlockLimitIs5120AndSurveyIsBounded) {
  // With web-auth the body is 346 + N bytes: N = 4710 makes body + 64 exactly 5120.
  const Bytes limit = WifiAnswer(kSerial, true, true, {}, 4710 - 40, 0);
  // Checks the arithmetic of the comment above: 346 + 4710 bytes of body plus 64 gives exactly
  // 5120, the largest size accepted.
  ASSERT_EQ(limit.size() + 64, 5120u);
  WifiInfo info{};
  CPacket atLimit(limit.data(), limit.size());
  EXPECT_TRUE(ReadWifiAnswer(atLimit, info));
  EXPECT_EQ(info.dwSize, 5120u);

  // One byte more gives 5121. The read returns false instead of throwing, and dwSize stays 0, so
  // nothing was written into the record.
  const Bytes over = WifiAnswer(kSerial, true, true, {}, 4710 - 40 + 1, 0);
  WifiInfo untouched{};
  CPacket overLimit(over.data(), over.size());
  EXPECT_FALSE(ReadWifiAnswer(overLimit, untouched));
  EXPECT_EQ(untouched.dwSize, 0u);

  // A count byte that claims more entries than the section holds.
  const Bytes liar = WifiAnswer(kSerial, false, true, {SurveyEntry("One", 0, 0)}, 20, 200);
  // The count byte says 200, but the section length holds room for only one entry, so the count is
  // bounded to 1.
  WifiInfo counted{};
  CPacket liarPacket(liar.data(), liar.size());
  ASSERT_TRUE(ReadWifiAnswer(liarPacket, counted));
  EXPECT_EQ(WifiSurveyEntryCount(counted), 1u);

  // A section shorter than its header, and one longer than the body, are malformed.
  for (uint32_t n : {10u, 4000u}) {
    // Builds a body whose last 4 bytes are the zero survey length, then replaces them with length
    // n followed by 40 zero bytes.
    Bytes bad = WifiAnswer(kSerial, false, false, {});
    bad.resize(bad.size() - 4);
    bad = Wire().Raw(bad).U32(n).Fill(0, 40).b;
    CPacket packet(bad.data(), bad.size());
    WifiInfo info2{};
    // A malformed section length throws CParserException, while the over-limit case above only
    // returns false. Here 10 is below the section header and 4000 runs past the 40 bytes that
    // follow.
    EXPECT_THROW(ReadWifiAnswer(packet, info2), CParserException) << n;
  }
}

// One row of the dial table: the use-default byte sent, the bytes after it, the credential passed
// to the reader, and the four texts expected.
struct ThreeGCase {
  const char* pszName;
  uint8_t byUseDefault;
  Bytes tail;
  const char* pszCredential;
  const char* pszAPN;
  const char* pszTelNum;
  const char* pszAccount;
  const char* pszPassword;
};

TEST(EngOffCmdAnswer, ThreeGDialParametersDefaultByTheUseDefaultByte) {
  // Four 32-byte texts in the order APN, number, account, password, as the last row of the table
  // expects.
  const Bytes texts = Wire().Text("cmnet", 32).Text("*98#", 32).Text("me", 32).Text("pw", 32).b;
  // Byte 0 picks the GSM defaults. Byte 1, and even 5, picks the CDMA defaults, where the
  // credential becomes both account and password. A tail of 31 bytes is shorter than one 32-byte
  // text, so the defaults stay.
  const ThreeGCase cases[] = {
      {"gsm defaults", 0, {}, "card", "2fvqd", "*99", "", ""},
      {"cdma defaults", 1, {}, "card", "", "#777", "card", "card"},
      {"configured credential", 5, {}, "ctnet", "", "#777", "ctnet", "ctnet"},
      {"31 more bytes keep the defaults", 0, Bytes(31, 'x'), "card", "2fvqd", "*99", "", ""},
      {"texts from the answer", 1, texts, "card", "cmnet", "*98#", "me", "pw"},
  };
  for (const ThreeGCase& c : cases) {
    SCOPED_TRACE(c.pszName);
    // After the 32-byte serial come three bytes: connect type 2, the use-default byte, and SIM
    // type 1, as checked at the expectations below.
    const Bytes body = Wire().Text(kSerial, 32).U8s({2, c.byUseDefault, 1}).Raw(c.tail).b;
    CPacket packet(body.data(), body.size());
    ThreeGInfo info{};
    // The record is filled in place, and the return value is not checked.
    ReadThreeGAnswer(packet, c.pszCredential, info);
    EXPECT_STREQ(info.szSerial, kSerial);
    // A read never sets the operation flag; only ApplyThreeGDial sets it in the settings tests.
    EXPECT_EQ(info.bOperation, 0);
    EXPECT_EQ(info.bConnectType, 2);
    EXPECT_EQ(info.bUseDefaultDial, c.byUseDefault);
    EXPECT_EQ(info.bSimType, 1);
    EXPECT_STREQ(info.szAPN, c.pszAPN);
    EXPECT_STREQ(info.szTelNum, c.pszTelNum);
    EXPECT_STREQ(info.szAccount, c.pszAccount);
    EXPECT_STREQ(info.szPassword, c.pszPassword);
  }
  // APN present but the other texts cut short.
  const Bytes cut = Wire().Text(kSerial, 32).U8s({0, 0, 0}).Raw(Bytes(40, 'a')).b;
  // The full 32-byte APN is followed by only 8 bytes, too few for the next text, so the read
  // throws.
  CPacket packet(cut.data(), cut.size());
  ThreeGInfo info{};
  EXPECT_THROW(ReadThreeGAnswer(packet, "card", info), CParserException);
}

TEST(EngOffCmdAnswer, DServerStatusPortAndResultAnswers) {
  // The layout is a 32-byte serial, 6 carried bytes and two 31-byte addresses, 100 bytes in all.
  const Bytes oneAddress = Wire().Text(kSerial, 32).Fill(6, 6).Text("ds1.example", 31).Text("", 31).b;
  CPacket p1(oneAddress.data(), oneAddress.size());
  const DServerInfo first = ReadDServerAnswer(p1);
  EXPECT_STREQ(first.szSerial, kSerial);
  EXPECT_EQ(first.byCarried[5], 6);
  EXPECT_STREQ(first.szDServerIP, "ds1.example");
  // An empty second address is filled with the first one.
  EXPECT_STREQ(first.szDServerIP2, "ds1.example");
  const Bytes twoAddresses = Wire().Text(kSerial, 32).Fill(0, 6).Text("a", 31).Text("b", 31).b;
  CPacket p2(twoAddresses.data(), twoAddresses.size());
  EXPECT_STREQ(ReadDServerAnswer(p2).szDServerIP2, "b");

  // The status body is a 32-byte serial and four 32-bit values, 48 bytes.
  const Bytes status = Wire().Text(kSerial, 32).U32s({1, 77, 0, 2}).b;
  CPacket p3(status.data(), status.size());
  const ThreeGStatus s = ReadThreeGStatusAnswer(p3);
  EXPECT_EQ(s.unDial, 1u);
  EXPECT_EQ(s.unSignal, 77u);
  EXPECT_EQ(s.unSimState, 0u);
  EXPECT_EQ(s.unNetwork, 2u);

  // The port body is a 20-byte serial and a 16-bit value, 22 bytes.
  const Bytes port = Wire().Text(kSerial, 20).U16(8091).b;
  CPacket p4(port.data(), port.size());
  const OffPortAnswer portAnswer = ReadPortAnswer(p4);
  EXPECT_STREQ(portAnswer.szSerial, kSerial);
  EXPECT_EQ(portAnswer.usValue, 8091);
  // The result body is a 20-byte serial and one byte, 21 bytes. The serial fills the whole field,
  // so the record needs one extra byte for the terminator.
  const Bytes result = Wire().Text("ABCDEFGHIJKLMNOPQRST", 20).U8(3).b;
  CPacket p5(result.data(), result.size());
  const OffResultAnswer resultAnswer = ReadResultAnswer(p5);
  EXPECT_STREQ(resultAnswer.szSerial, "ABCDEFGHIJKLMNOPQRST");  // widened and terminated
  EXPECT_EQ(resultAnswer.byResult, 3);

  // One byte short each.
  CPacket s1(oneAddress.data(), 99), s2(status.data(), 47), s3(port.data(), 21), s4(result.data(), 20);
  // The cut lengths 99, 47, 21 and 20 are each one byte less than the bodies above (100, 48, 22
  // and 21), and every reader throws rather than returning a partial record.
  EXPECT_THROW(ReadDServerAnswer(s1), CParserException);
  EXPECT_THROW(ReadThreeGStatusAnswer(s2), CParserException);
  EXPECT_THROW(ReadPortAnswer(s3), CParserException);
  EXPECT_THROW(ReadResultAnswer(s4), CParserException);
}

}  // namespace
