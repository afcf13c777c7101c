// Offline requests byte for byte and answers read from bodies built from the field tables.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "EngOffCmdTestSupport.h"
#include "protocol/OffCmdAnswers.h"
#include "protocol/OffCmdRequests.h"

namespace {

using namespace offtest;

// Every field gets a distinct value so a field written to the wrong offset breaks the byte
// comparison; the expected body is the 32-byte serial, ucConnType as one byte, the three carried
// bytes, seven big-endian words and two 32-byte texts, 4 + 28 + 96 = 128 bytes in all.
NetParam SampleNet() {
  NetParam n{};
  SetText(n.szSerial, kSerial);
  n.ucConnType = NET_CONN_STATIC;
  n.byCarried33[0] = 0xA1, n.byCarried33[1] = 0xA2, n.byCarried33[2] = 0xA3;
  n.dwManualDns = 1;
  n.dwIP = 0x0A4D0009;
  n.dwNetmask = 0xFFFFFF00;
  n.dwGateway = 0x0A4D0001;
  n.dwPrimaryDns = 0x08080808;
  n.dwSecondaryDns = 0x01010101;
  n.dwCarried80 = 0xDEADBEEF;
  n.bIsPPPOENotGet = 7;  // not part of the set request
  SetText(n.szPPPOEUser, "pppoe-user");
  SetText(n.szPPPOEPassword, "secret");
  return n;
}

// The interface words differ only in their last byte (0x01020300 to 0x01020304), so a swapped or
// missed word shows in the expected body's U32 run.
WifiInfo SampleWifi() {
  WifiInfo w{};
  for (uint8_t i = 0; i < 4; ++i) w.stInterface.byHead[i] = uint8_t(1 + i);
  for (uint32_t i = 0; i < 5; ++i) w.stInterface.dwValues[i] = 0x01020300 + i;
  // Filling stSettings through a byte pointer sets every byte whatever its field layout;
  // SettingsBytes rebuilds the same pattern for the expected body.
  auto* p = reinterpret_cast<uint8_t*>(&w.stSettings);
  for (size_t i = 0; i < sizeof w.stSettings; ++i) p[i] = uint8_t(i * 7);
  w.usSettings288 = 0x1234;
  w.usSettings290 = 0x5678;
  w.stWebAuth.dwACIP = 0xC0A80101;
  SetText(w.stWebAuth.szACName, "controller");
  SetText(w.stWebAuth.szAccount, "guest");
  SetText(w.stWebAuth.szPassword, "0123456789");
  return w;
}

// The size 228 has to equal sizeof WifiInfo::stSettings, or the "wifi set" body and its length 342
// no longer match; the pattern wraps modulo 256, so byte 40 holds 280 - 256 = 24.
Bytes SettingsBytes() {
  Bytes s(228);
  for (size_t i = 0; i < s.size(); ++i) s[i] = uint8_t(i * 7);
  return s;
}

// The expected body sends these four flags as the bytes {1, 2, 0, 1}, so the test pins
// THREEG_CONNECT_3G to the wire value 2.
ThreeGSetBlock SampleThreeG() {
  ThreeGSetBlock t{};
  t.bOperation = 1, t.bConnectType = THREEG_CONNECT_3G, t.bUseDefaultDial = 0, t.bIs3GCam = 1;
  SetText(t.szAPN, "internet");
  SetText(t.szTelNum, "*99#");
  SetText(t.szAccount, "acc");
  SetText(t.szPassword, "pwd");
  return t;
}

struct RequestCase {
  const char* pszName;
  OffRequest request;
  uint8_t byCode;
  bool bUnicast;
  Bytes body;
};

// Bodies are written with Wire, independently of the builders, and each length is also checked
// against a fixed table.
TEST(EngOffCmdWire, EveryRequestBodyByteForByte) {
  // Only the first five bytes are given and the rest are zero; the "set dserver" body is 32 + 31 +
  // 31 + 2 = 96 bytes.
  const uint8_t block31[31] = {0x11, 0x22, 0x33, 0, 0x55};
  // 20 + 4 + 1256 = 1280 bytes.
  Bytes firmBlock = Wire().Text(kSerial, 20).U32(3).Fill(0xEE, 1256).b;  // 1280 bytes
  // clang-format off
  const RequestCase cases[] = {
      {"set net param", BuildSetNetParam(SampleNet()), 0x01, false,
       Wire().Text(kSerial, 32).U8s({1, 0xA1, 0xA2, 0xA3})
           .U32s({1, 0x0A4D0009, 0xFFFFFF00, 0x0A4D0001, 0x08080808, 0x01010101, 0xDEADBEEF})
           .Text("pppoe-user", 32).Text("secret", 32).b},
      {"query net param", BuildQueryNetParam(), 0x02, false, {}},
      {"sn connect", BuildSNConnect(), 0x05, false, {}},
      {"set dserver", BuildSetDServer(kSerial, "ds.example.net", block31), 0x08, false,
       Wire().Text(kSerial, 32).Text("ds.example.net", 31).Raw(Bytes(block31, block31 + 31)).U8s({0, 0}).b},
      {"wifi query", BuildWifiQuery(kSerial), 0x29, false, Wire().Text(kSerial, 32).b},
      {"wifi set", BuildWifiSet(kSerial, SampleWifi()), 0x2a, false,
       Wire().Text(kSerial, 32).U8s({1, 2, 3, 4})
           .U32s({0x01020300, 0x01020301, 0x01020302, 0x01020303, 0x01020304})
           .Raw(SettingsBytes()).U16(0x1234).U16(0x5678)
           .U32(0xC0A80101).Text("controller", 20).Text("guest", 20).Text("0123456789", 10).b},
      {"wifi query 2", BuildWifiQuery2(kSerial), 0x2b, false, Wire().Text(kSerial, 32).b},
      {"set word 2", BuildSetWord2(kSerial, 0x1F90, 2), 0x2c, false,
       Wire().Text(kSerial, 32).U16(0x1F90).U16(2).b},
      {"set byte 2", BuildSetByte2(kSerial, 7, 9), 0x2d, false, Wire().Text(kSerial, 32).U8s({7, 9}).b},
      {"3g set", Build3GSet(kSerial, SampleThreeG()), 0x30, false,
       Wire().Text(kSerial, 32).U8s({1, 2, 0, 1})
           .Text("internet", 32).Text("*99#", 32).Text("acc", 32).Text("pwd", 32).b},
      {"3g query", Build3GQuery(kSerial), 0x31, false, Wire().Text(kSerial, 32).b},
      {"3g status", BuildQuery3GStatus(kSerial), 0x42, false, Wire().Text(kSerial, 32).b},
      {"firm req", BuildFirmReq(kSerial, 0x00123456), 0x36, false,
       Wire().Text(kSerial, 20).U32(0x00123456).b},
      {"firm send", BuildFirmSendReq(firmBlock), 0x37, true, firmBlock},
      {"firm write", BuildFirmWrite(kSerial), 0x38, false, Wire().Text(kSerial, 20).b},
  };
  // clang-format on
  const size_t expectedLength[] = {128, 0, 0, 96, 32, 342, 32, 36, 34, 164, 32, 32, 24, 1280, 20};
  // expectedLength follows the order of cases; wifi set, for example, is 32 + 4 + 20 + 228 + 4 +
  // 54 = 342.
  for (size_t i = 0; i < std::size(cases); ++i) {
    const RequestCase& c = cases[i];
    SCOPED_TRACE(c.pszName);
    EXPECT_EQ(c.request.byCode, c.byCode);
    EXPECT_EQ(c.request.bUnicast, c.bUnicast);
    EXPECT_EQ(c.request.body.size(), expectedLength[i]);
    EXPECT_EQ(c.request.body, c.body);
  }
}

// The header is 16 bytes: 0x80, the code, a zero word, the total length, a zero word and eight
// zero bytes, so a 32-byte body gives 48 and an empty body gives 16.
TEST(EngOffCmdWire, HeaderCarriesGroupCodeCodeAndTotalLength) {
  const Bytes body = Wire().Text(kSerial, 32).b;
  const Bytes packet = BuildOffPacket(0x29, body);
  EXPECT_EQ(packet, Wire().U8s({0x80, 0x29}).U16(0).U16(48).U16(0).U32s({0, 0}).Raw(body).b);
  EXPECT_EQ(BuildOffPacket(0x02, {}), Wire().U8s({0x80, 0x02}).U16(0).U16(16).Fill(0, 10).b);
  // A body one byte larger than the buffer leaves room for after the header has to throw rather
  // than be cut short.
  EXPECT_THROW(BuildOffPacket(0x37, Bytes(OFF_PACKET_BUFFER - OFF_HEADER_SIZE + 1)), CParserException);
}

// The serial fills all 20 bytes with no terminator and is followed by 'X' bytes, so any read past
// 20 would put 'X' into the padded body.
TEST(EngOffCmdWire, FullTwentyByteSerialIsNotReadPastAndFirmwareBlockIsBounded) {
  struct {
    char szSerial[20];
    char junk[12];
  } item;
  std::memcpy(item.szSerial, "ABCDEFGHIJKLMNOPQRST", 20);
  std::memset(item.junk, 'X', sizeof item.junk);
  EXPECT_EQ(BuildWifiQuery(item.szSerial).body, Wire().Text("ABCDEFGHIJKLMNOPQRST", 32).b);
  EXPECT_EQ(BuildFirmWrite(item.szSerial).body, Wire().Text("ABCDEFGHIJKLMNOPQRST", 20).b);

  // OFF_FIRM_BLOCK_MAX is accepted and one byte more throws.
  EXPECT_NO_THROW(BuildFirmSendReq(Bytes(OFF_FIRM_BLOCK_MAX)));
  EXPECT_THROW(BuildFirmSendReq(Bytes(OFF_FIRM_BLOCK_MAX + 1)), CParserException);
}

// Network parameter answer in wire order, with the presence bytes given.
Bytes NetParamAnswer(uint8_t byFirstPresent, uint8_t bySecondPresent) {
  // 20 + 2 + 4 + 2 + 4 + 4 + 28 + 64 = 128 bytes; the presence bytes decide whether each obtained
  // address is kept.
  Wire w;
  w.Text(kSerial, 20).U8s({1, byFirstPresent}).U32(0x0A000001).U8s({0, bySecondPresent}).U32(0x0A4D0009);
  w.U8s({2, 0xB1, 0xB2, 0xB3})
      .U32s({1, 0xC0A80A4D, 0xFFFFFF00, 0xC0A80A01, 0x08080808, 0x08080404, 0x55AA55AA});
  return w.Text("user", 32).Text("pass", 32).b;
}

// Filling the record with 0xCC beforehand makes any field the reader skips fail its check.
TEST(EngOffCmdWire, NetParamAnswerFillsEveryFieldAndAbsentObtainedValues) {
  const Bytes full = NetParamAnswer(1, 1);
  ASSERT_EQ(full.size(), 128u);
  CPacket body(full.data(), full.size());
  NetParam n{};
  std::memset(&n, 0xCC, sizeof n);
  ReadNetParamAnswer(body, n);
  EXPECT_STREQ(n.szSerial, kSerial);
  // The wire carries 20 serial bytes, yet the 32-byte field has to end with a zero.
  EXPECT_EQ(n.szSerial[31], 0);
  EXPECT_EQ(n.bIsPPPOENotGet, 1);
  EXPECT_EQ(n.dwFirstObtained, 0x0A000001u);
  EXPECT_EQ(n.bIsDHCPNotGet, 0);
  EXPECT_EQ(NetParamSortAddress(n), 0x0A4D0009u);
  EXPECT_EQ(n.ucConnType, NET_CONN_PPPOE);
  EXPECT_EQ(n.byCarried33[2], 0xB3);
  EXPECT_EQ(n.dwManualDns, 1u);
  EXPECT_EQ(n.dwIP, 0xC0A80A4Du);
  EXPECT_EQ(n.dwNetmask, 0xFFFFFF00u);
  EXPECT_EQ(n.dwGateway, 0xC0A80A01u);
  EXPECT_EQ(n.dwPrimaryDns, 0x08080808u);
  EXPECT_EQ(n.dwSecondaryDns, 0x08080404u);
  EXPECT_EQ(n.dwCarried80, 0x55AA55AAu);
  EXPECT_STREQ(n.szPPPOEUser, "user");
  EXPECT_STREQ(n.szPPPOEPassword, "pass");

  // The same record is read again, so 0 and 0xFFFFFFFF are written by the reader for absent values
  // even though the wire still carries addresses.
  const Bytes absent = NetParamAnswer(0, 0);
  CPacket body2(absent.data(), absent.size());
  ReadNetParamAnswer(body2, n);
  EXPECT_EQ(n.dwFirstObtained, 0u);
  EXPECT_EQ(n.dwSecondObtained, 0xFFFFFFFFu);

  // One byte short of 128 has to throw, not read past the body.
  CPacket shortBody(full.data(), full.size() - 1);
  EXPECT_THROW(ReadNetParamAnswer(shortBody, n), CParserException);
}

}  // namespace
