/*
 * Turns offline answer bodies into their records by reading fields through the CPacket reader in
 * wire order, which is not the struct field order. The net-parameter, Wi-Fi and 3G readers fill
 * records the caller owns. The D-server, 3G status, port and result readers return fresh zeroed
 * records. The Wi-Fi reader copies the variable-length survey straight into the record's fixed
 * 5120-byte block, and WifiSurveyEntryCount later limits how many entries may be used. The 3G
 * reader fills default dial texts first and overwrites them only when the answer carries its own.
 */
#include "protocol/OffCmdAnswers.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr size_t WIFI_BLOCK_OVERHEAD = 64;  // block size = answer body length + 64
constexpr size_t WIFI_ANSWER_SKIPPED = 6;
constexpr size_t SURVEY_LIST_HEAD = 4;  // count byte and three bytes before the entries
constexpr uint32_t SECOND_OBTAINED_ABSENT = 0xFFFFFFFF;

// Zeroes all 32 bytes first, so the 20 wire bytes end NUL-terminated and the tail stays zero.
void ReadWireSerial(CPacket& body, char (&szSerial)[OFF_SERIAL_FIELD]) {
  std::memset(szSerial, 0, sizeof szSerial);
  body.ReadBytes(szSerial, OFF_SERIAL_WIRE);
}

// Text longer than nWidth is cut; a text of exactly nWidth bytes leaves no terminating NUL.
void SetText(char* pField, size_t nWidth, std::string_view szText) {
  std::memset(pField, 0, nWidth);
  std::memcpy(pField, szText.data(), std::min(szText.size(), nWidth));
}

}  // namespace

void ReadNetParamAnswer(CPacket& body, NetParam& net) {
  ReadWireSerial(body, net.szSerial);
  net.bIsPPPOENotGet = body.ReadU8();
  net.byFirstObtainedPresent = body.ReadU8();
  net.dwFirstObtained = body.ReadU32();
  net.bIsDHCPNotGet = body.ReadU8();
  net.bySecondObtainedPresent = body.ReadU8();
  net.dwSecondObtained = body.ReadU32();
  net.ucConnType = body.ReadU8();
  body.ReadBytes(net.byCarried33, sizeof net.byCarried33);
  net.dwManualDns = body.ReadU32();
  net.dwIP = body.ReadU32();
  net.dwNetmask = body.ReadU32();
  net.dwGateway = body.ReadU32();
  net.dwPrimaryDns = body.ReadU32();
  net.dwSecondaryDns = body.ReadU32();
  net.dwCarried80 = body.ReadU32();
  body.ReadBytes(net.szPPPOEUser, sizeof net.szPPPOEUser);
  body.ReadBytes(net.szPPPOEPassword, sizeof net.szPPPOEPassword);
  // Both presence bytes are applied after the whole body is read. A missing first value becomes 0
  // and a missing second one 0xFFFFFFFF, which NetParamSortAddress then returns.
  if (net.byFirstObtainedPresent == 0) net.dwFirstObtained = 0;
  if (net.bySecondObtainedPresent == 0) net.dwSecondObtained = SECOND_OBTAINED_ABSENT;
}

bool ReadWifiAnswer(CPacket& body, WifiInfo& info) {
  // Example: 700 remaining bytes give 764. Any body over 5056 bytes passes 5120, so the function
  // returns false before its first read and leaves the record untouched.
  const size_t nSize = body.Remaining() + WIFI_BLOCK_OVERHEAD;
  if (nSize > WIFI_BLOCK_MAX) return false;
  info.dwSize = static_cast<uint32_t>(nSize);
  body.ReadBytes(info.szSerial, OFF_SERIAL_WIRE);
  // These six bytes are consumed but stored nowhere.
  body.Skip(WIFI_ANSWER_SKIPPED);
  // The flag decides later whether 54 web-auth bytes follow the settings. Without them, stWebAuth
  // keeps its previous contents, which are zero in a zeroed record.
  const bool bHasWebAuth = body.ReadU8() != 0;
  info.byCarried29 = body.ReadU8();
  info.dwCarried32 = body.ReadU32();
  body.ReadBytes(info.stInterface.byHead, sizeof info.stInterface.byHead);
  for (uint32_t& v : info.stInterface.dwValues) v = body.ReadU32();
  body.ReadBytes(&info.stSettings, sizeof info.stSettings);
  info.usSettings288 = body.ReadU16();
  info.usSettings290 = body.ReadU16();
  if (bHasWebAuth) {
    WifiWebAuthBlock& auth = info.stWebAuth;
    auth.dwACIP = body.ReadU32();
    body.ReadBytes(auth.szACName, sizeof auth.szACName);
    body.ReadBytes(auth.szAccount, sizeof auth.szAccount);
    body.ReadBytes(auth.szPassword, sizeof auth.szPassword);
  }
  // N counts the 36-byte header plus the list stored from offset 388: the count byte, three more
  // bytes, then the entries.
  const uint32_t nSurvey = body.ReadU32();
  info.dwSurveyLength = nSurvey;
  if (nSurvey == 0) return true;
  // The section is the header and the list, which starts at the count byte.
  const size_t nHeader = sizeof info.stSurveyHeader;
  // N must cover the header, and the list must fit the 4732 bytes between offset 388 and the block
  // end. Unlike the size check above, a failure here throws instead of returning false.
  if (nSurvey < nHeader || nSurvey - nHeader > WIFI_BLOCK_MAX - WIFI_SURVEY_OFFSET) throw CParserException();
  body.ReadBytes(&info.stSurveyHeader, nHeader);
  // The list overwrites bySurveyCount, its padding and arSurvey as raw bytes, so the count byte
  // comes from the wire. Example: N = 136 reads 100 list bytes.
  body.ReadBytes(reinterpret_cast<uint8_t*>(&info) + WIFI_SURVEY_OFFSET, nSurvey - nHeader);
  return true;
}

// Takes the smallest of three limits: the count byte, the entries the stored list really holds,
// and 98. Example: N = 136 gives (100 - 4) / 48 = 2 stored entries, so a count byte of 5 yields 2.
size_t WifiSurveyEntryCount(const WifiInfo& info) {
  const size_t nList =
      info.dwSurveyLength > sizeof info.stSurveyHeader ? info.dwSurveyLength - sizeof info.stSurveyHeader : 0;
  const size_t nStored = nList > SURVEY_LIST_HEAD ? (nList - SURVEY_LIST_HEAD) / sizeof(WifiSurveyEntry) : 0;
  return std::min({size_t{info.bySurveyCount}, nStored, WIFI_SURVEY_ENTRIES_MAX});
}

// A zero bUseDefaultDial picks the fixed APN text, "*99" and an empty account and password. A
// non-zero one picks an empty APN, "#777" and the caller's credential for both account and
// password.
void FillThreeGDefaultDial(ThreeGInfo& info, std::string_view szCdmaCredential) {
  const bool bGsm = info.bUseDefaultDial == 0;
  SetText(info.szAPN, sizeof info.szAPN, bGsm ? "2fvqd" : "");
  SetText(info.szTelNum, sizeof info.szTelNum, bGsm ? "*99" : "#777");
  SetText(info.szAccount, sizeof info.szAccount, bGsm ? "" : szCdmaCredential);
  SetText(info.szPassword, sizeof info.szPassword, bGsm ? "" : szCdmaCredential);
}

// byZero32 and bOperation are cleared because a kept record may still hold a 1 from an earlier
// apply. The defaults are filled only after bUseDefaultDial is read, because they depend on it.
void ReadThreeGAnswer(CPacket& body, std::string_view szCdmaCredential, ThreeGInfo& info) {
  body.ReadBytes(info.szSerial, sizeof info.szSerial);
  info.byZero32 = 0;
  info.bOperation = 0;
  info.bConnectType = body.ReadU8();
  info.bUseDefaultDial = body.ReadU8();
  info.bSimType = body.ReadU8();
  FillThreeGDefaultDial(info, szCdmaCredential);
  // Only whether 32 bytes remain decides this. A shorter tail keeps the defaults, while 32 to 127
  // bytes still run into a later read past the end.
  if (body.Remaining() < sizeof info.szAPN) return;
  body.ReadBytes(info.szAPN, sizeof info.szAPN);
  body.ReadBytes(info.szTelNum, sizeof info.szTelNum);
  body.ReadBytes(info.szAccount, sizeof info.szAccount);
  body.ReadBytes(info.szPassword, sizeof info.szPassword);
}

DServerInfo ReadDServerAnswer(CPacket& body) {
  DServerInfo info{};
  body.ReadBytes(info.szSerial, sizeof info.szSerial);
  body.ReadBytes(info.byCarried, sizeof info.byCarried);
  body.ReadBytes(info.szDServerIP, sizeof info.szDServerIP);
  body.ReadBytes(info.szDServerIP2, sizeof info.szDServerIP2);
  // When the second address's first byte is zero, the whole first field is copied over it.
  if (info.szDServerIP2[0] == 0) std::memcpy(info.szDServerIP2, info.szDServerIP, sizeof info.szDServerIP2);
  return info;
}

ThreeGStatus ReadThreeGStatusAnswer(CPacket& body) {
  ThreeGStatus status{};
  body.ReadBytes(status.szSerial, sizeof status.szSerial);
  status.unDial = body.ReadU32();
  status.unSignal = body.ReadU32();
  status.unSimState = body.ReadU32();
  status.unNetwork = body.ReadU32();
  return status;
}

OffPortAnswer ReadPortAnswer(CPacket& body) {
  OffPortAnswer answer{};
  ReadWireSerial(body, answer.szSerial);
  answer.usValue = body.ReadU16();
  return answer;
}

OffResultAnswer ReadResultAnswer(CPacket& body) {
  OffResultAnswer answer{};
  ReadWireSerial(body, answer.szSerial);
  answer.byResult = body.ReadU8();
  return answer;
}
