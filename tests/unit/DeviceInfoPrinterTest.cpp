/*
 * Checks the device report in both of its forms: JSON through CJsonWriter, and plain text through
 * a memory stream. A Camera fixture builds a device that points at its own Wi-Fi and 3G records.
 * kSectionFlags pairs each section key with the query-done flag that makes that section appear.
 * The tests set flags and fields the way stored answers would and then search the output. They
 * cover which sections appear, how stored fields are decoded, that secrets are reduced to set
 * flags, how a recorder's children nest with their own missing queries, and how camera text is
 * escaped for the terminal.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "cli/DeviceInfoPrinter.h"

namespace {

// A marker written into every secret field; neither output may contain it.
constexpr char SECRET[] = "S3CR3T";

template <size_t N>
void SetText(char (&field)[N], const char* pszText) {
  std::memset(field, 0, N);
  // The field is zeroed first and then at most N bytes are copied, so a text of N or more
  // characters leaves no NUL in the field.
  std::memcpy(field, pszText, std::min(N, std::strlen(pszText)));
}

void SetSecret(void* pField, size_t nBytes) {
  std::memset(pField, 0, nBytes);
  // Copies the marker without its NUL, cut to the size of the field.
  std::memcpy(pField, SECRET, std::min(nBytes, sizeof SECRET - 1));
}

std::string Json(const DeviceInfo& device, const std::vector<std::string>& missing = {}) {
  CJsonWriter json;
  WriteDeviceInfo(json, device, missing);
  return json.Text();
}

std::string Text(const DeviceInfo& device, const std::vector<std::string>& missing = {}) {
  char* pBuffer = nullptr;
  size_t nSize = 0;
  // open_memstream grows a malloc'd buffer as the printer writes to it.
  FILE* out = open_memstream(&pBuffer, &nSize);
  PrintDeviceInfo(out, device, missing);
  // pBuffer and nSize are final only after fclose, so the string is built afterwards, and the
  // caller then frees the buffer.
  std::fclose(out);
  std::string text(pBuffer, nSize);
  std::free(pBuffer);
  return text;
}

// The text line of a section ("ntp: ..."), or "" when there is none.
std::string SectionLine(const std::string& text, const std::string& szSection) {
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);)
    if (line.rfind(szSection + ":", 0) == 0) return line;
  return "";
}

// A camera with the offline records it points to.
struct Camera {
  DeviceInfo device;
  WifiInfo wifi{};
  ThreeGInfo threeG{};
  Camera() {
    const uint8_t id[4] = {0x0A, 0x0B, 0x0C, 0x0D};
    // The four id bytes are copied in memory order, and the text shows them in that order as
    // "0A0B0C0D".
    std::memcpy(&device.dwDVIPID, id, 4);
    device.szName = u"Front door";
    SetText(device.szSerial, "SN123");
    // Printed most significant byte first, as address=10.0.0.5.
    device.dwIP = 0x0A000005;
    device.usPort = 80;
    device.enCameraType = SINGLE;
    // The device points at this object's own members, so a copied Camera would still point at the
    // original's records.
    device.pWifiInfo = &wifi;
    device.pThreeGInfo = &threeG;
  }
};

struct SectionFlag {
  const char* pszKey;
  uint8_t QueryDoneFlags::*pFlag;  // null: stored by other means
};

// "sensor" appears twice, once for each sensor query flag, so either flag yields the same section
// key; "recordTimeRange" has no flag and appears through SetRecordTime.
const SectionFlag kSectionFlags[] = {
    {"capability", &QueryDoneFlags::bCmdGetSensorCap},
    {"volume", &QueryDoneFlags::bCmdGetVolume},
    {"version", &QueryDoneFlags::bCmdGetVersion},
    {"dServer", &QueryDoneFlags::bCmdGetDServerIP},
    {"upnp", &QueryDoneFlags::bCmdGetUpnpStatus},
    {"preset", &QueryDoneFlags::bCmdGetPreset},
    {"autoScan", &QueryDoneFlags::bCmdQuaryAutoScan},
    {"patrolSchedule", &QueryDoneFlags::bCmdAutoScanSchedule},
    {"sensor", &QueryDoneFlags::bCmdGetSensor141A},
    {"sensor", &QueryDoneFlags::bCmdGetSensor140G},
    {"videoReport", &QueryDoneFlags::bCmdGetVideoReport},
    {"cameraPort", &QueryDoneFlags::bCmdGetCameraPort},
    {"netParam", &QueryDoneFlags::bCmdGetNetParam},
    {"wifi", &QueryDoneFlags::bCmdGetWireless},
    {"threeG", &QueryDoneFlags::bCmdGetWire3G},
    {"threeGStatus", &QueryDoneFlags::bCmdGet3GStatus},
    {"frameRange", &QueryDoneFlags::bCmdGetFrameRange},
    {"rtsp", &QueryDoneFlags::bCmdGetRtsp},
    {"timeFormat", &QueryDoneFlags::bCmdGetTimeFormat},
    {"ntp", &QueryDoneFlags::bCmdGetNTP},
    {"motion", &QueryDoneFlags::bCmdGetMotion},
    {"snapshotServer", &QueryDoneFlags::bCmdGetSnapshotServer},
    {"mail", &QueryDoneFlags::bCmdGetMailInfo},
    {"do", &QueryDoneFlags::bCmdGetDoInfo},
    {"alarmTime", &QueryDoneFlags::bCmdGetAlarmTime},
    {"recordSD", &QueryDoneFlags::bCmdGetRecordSD},
    {"sdInfo", &QueryDoneFlags::bCmdGetSDInfo},
    {"recordNas", &QueryDoneFlags::bCmdGetRecordNas},
    {"recordTimeRange", nullptr},
};

bool HasSection(const std::string& json, const char* pszKey) {
  // Matches only a key that opens an object, so the same word used as a plain field name elsewhere
  // does not count.
  return json.find("\"" + std::string(pszKey) + "\": {") != std::string::npos;
}

// Each section is shown exactly when its own answer is stored; a discovery copy of a flag shows none.
TEST(DeviceInfoPrinterTest, SectionAppearsOnlyWithItsStoredAnswer) {
  Camera none;
  // These flags record what discovery saw, not a stored answer, so with all of them set no section
  // may appear.
  none.device.stQueryDone.bHasWifi = 1;
  none.device.stQueryDone.bHas3G = 1;
  none.device.stQueryDone.bFrameRangeSupport = 1;
  none.device.stQueryDone.bCategoryNotListed = 1;
  const std::string empty = Json(none.device);
  for (const SectionFlag& section : kSectionFlags)
    EXPECT_FALSE(HasSection(empty, section.pszKey)) << section.pszKey;

  for (const SectionFlag& stored : kSectionFlags) {
    SCOPED_TRACE(stored.pszKey);
    Camera camera;
    if (stored.pFlag)
      camera.device.stQueryDone.*stored.pFlag = 1;
    else
      camera.device.stDownloadRecord.SetRecordTime(100, 200);
    const std::string json = Json(camera.device);
    for (const SectionFlag& section : kSectionFlags)
      EXPECT_EQ(HasSection(json, section.pszKey), std::strcmp(section.pszKey, stored.pszKey) == 0)
          << section.pszKey;
    // The text form must show the same section as a line of its own.
    EXPECT_NE(SectionLine(Text(camera.device), stored.pszKey), "");
  }

  // The Wi-Fi and 3G records live in the offline engine: without them there is nothing to show.
  Camera unlinked;
  unlinked.device.stQueryDone.bCmdGetWireless = 1;
  unlinked.device.stQueryDone.bCmdGetWire3G = 1;
  unlinked.device.pWifiInfo = nullptr;
  unlinked.device.pThreeGInfo = nullptr;
  const std::string json = Json(unlinked.device);
  EXPECT_FALSE(HasSection(json, "wifi"));
  EXPECT_FALSE(HasSection(json, "threeG"));
}

// Records filled as the answer handlers fill them, and their decoded values.
TEST(DeviceInfoPrinterTest, DecodesStoredAnswers) {
  Camera camera;
  DeviceInfo& d = camera.device;
  QueryDoneFlags& done = d.stQueryDone;

  done.bCmdGetNTP = 1;
  // Stored as the unsigned form of -60; the printer reads it back as the signed -60.
  d.stNtpInfo.usTimeZone = static_cast<uint16_t>(-60);
  d.stNtpInfo.usNtpEnable = 1;
  SetText(d.stNtpInfo.szNtpServer, "pool.example");
  // The hex digits are printed as the time digits: 0x00103746 prints as 10:37:46.
  d.stNtpInfo.dwCameraTime = 0x00103746;
  d.stNtpInfo.dwCameraDate = 0x00261214;

  done.bCmdGetNetParam = 1;
  d.stNetParam.ucConnType = NET_CONN_STATIC;
  d.stNetParam.dwIP = 0xC0A80164;
  d.stNetParam.dwNetmask = 0xFFFFFF00;
  d.stNetParam.dwSecondObtained = 0xFFFFFFFF;  // its presence byte is 0

  done.bCmdGetWireless = 1;
  camera.wifi.stSettings.bEnable = 1;
  SetText(camera.wifi.stSettings.szSsid, "HomeNetXYZ");
  // The length byte rules over the text: with a length of 7, "HomeNetXYZ" prints as "HomeNet".
  camera.wifi.stSettings.bySsidLength = 7;
  camera.wifi.stSettings.byAuthMode = 7;
  // The survey section holds two entries after its leading 40 bytes, so a count of 5 is cut to 2
  // and the text in arSurvey[2] is never printed.
  camera.wifi.dwSurveyLength = 36 + 4 + 2 * sizeof(WifiSurveyEntry);
  camera.wifi.bySurveyCount = 5;  // more than the section holds
  const uint8_t bssid[6] = {0x00, 0x11, 0x22, 0x33, 0x44, 0xAB};
  std::memcpy(camera.wifi.arSurvey[0].byBssid, bssid, 6);
  SetText(camera.wifi.arSurvey[1].szSsid, "Cafe");
  camera.wifi.arSurvey[1].bySsidLength = 4;
  SetText(camera.wifi.arSurvey[2].szSsid, "Beyond");

  done.bCmdGetMailInfo = 1;
  SetText(d.stMailInfo.szSubject, "Caf\xE9");  // Western code page, not UTF-8
  // Even with a count of 7, only five names, a to e, are printed.
  d.stMailInfo.byRecipientCount = 7;
  for (size_t i = 0; i < MAIL_MAX_RECIPIENTS; ++i)
    SetText(d.stMailInfo.szRecipients[i], std::string(1, static_cast<char>('a' + i)).c_str());

  done.bCmdGetRecordNas = 1;
  d.stRecordNas.dwNasAddress = 0x0A000102;
  d.stRecordNas.byFlags = 0x15;
  d.stRecordNas.byScheduleType = 3;
  // Hour masks map bit b of byte n to hour 8n+b: bit 0 of byte 0 is hour 0, and bit 7 of byte 2 is
  // hour 23.
  d.stRecordNas.byHourMask[0] = 0x01;
  d.stRecordNas.byHourMask[2] = 0x80;
  // Date masks are one-based: bit 0 of byte 0 is date 1, and bit 6 of byte 3 (3*8+6 = 30) is date
  // 31.
  d.stRecordNas.byDateMask[0] = 0x01;
  d.stRecordNas.byDateMask[3] = 0x40;

  done.bCmdAutoScanSchedule = 1;
  d.stPatrolSchedule.bEnable = 1;
  d.stPatrolSchedule.byGroupCount = 1;
  // The single group sits at index 2 yet prints as groups[0], with number 2 and presets 5 and 7.
  d.stPatrolSchedule.groups[2] = {2, 2, {5, 7}};
  d.stPatrolSchedule.byTimeRangeCount = 1;
  // Times pack the hour in the high byte and the minutes in the low byte: 8*256+30 prints as 08:30
  // and 17*256+5 as 17:05.
  d.stPatrolSchedule.ranges[0] = {2, {}, 8 * 256 + 30, 17 * 256 + 5};

  done.bCmdGetMotion = 1;
  d.stMotionParam.bThreshold = 10;
  // Area 0, left at 0, prints as rectangle; area 1, set to 1, prints as alertLine.
  d.stMotionParam.bMotion[1] = 1;

  done.bCmdGetFrameRange = 1;
  d.stFrameRange.nCount = 3;
  d.stFrameRange.nFrameRates[0] = 5;
  d.stFrameRange.nFrameRates[1] = 10;
  d.stFrameRange.nFrameRates[2] = 25;

  // The missing list is printed as its own "missing:" line, in the order given.
  const std::string text = Text(d, {"Cmd_GetVersion", "Cmd_GetNTP"});
  const struct {
    const char* pszSection;
    const char* pszExpected;
  } cases[] = {
      {"camera", "camera: id=0A0B0C0D name=\"Front door\" serial=SN123 address=10.0.0.5 port=80 kind=single"},
      {"ntp", " timeZoneMinutes=-60 ntpEnabled=true server=pool.example "},
      {"ntp", " cameraDate=2026-12-14 cameraTime=10:37:46"},
      {"netParam", " connection=static "},
      {"netParam", " address=192.168.1.100 netmask=255.255.255.0 "},
      {"wifi", " enabled=true networkType=infrastructure ssid=HomeNet "},
      {"wifi", " authMode=wpa2Psk "},
      {"wifi", " survey[0].bssid=00:11:22:33:44:AB "},
      {"wifi", " survey[1].ssid=Cafe "},
      {"mail", " recipients=[a,b,c,d,e]"},
      {"recordNas", " nasAddress=10.0.1.2 "},
      {"recordNas", " overwrite=true eventRecording=false enabled=true audio=false eventSources.area1=true "},
      {"recordNas", " schedule.type=weekly "},
      {"recordNas", " schedule.hours=[0,23] schedule.weekdays=[] schedule.dates=[1,31] "},
      {"patrolSchedule",
       "patrolSchedule: enabled=true groupCount=1 groups[0].number=2 groups[0].presets=[5,7] "
       "timeRanges[0].group=2 timeRanges[0].start=08:30 timeRanges[0].end=17:05"},
      {"motion", " areas[0].mode=rectangle "},
      {"motion", " areas[1].mode=alertLine "},
      {"frameRange", "frameRange: count=3 builtIn=false frameRates=[5,10,25]"},
      {"missing", "missing: Cmd_GetVersion Cmd_GetNTP"},
  };
  for (const auto& c : cases)
    EXPECT_NE(SectionLine(text, c.pszSection).find(c.pszExpected), std::string::npos) << c.pszExpected;
  const std::string netParam = SectionLine(text, "netParam");
  EXPECT_EQ(netParam.find("secondObtained"), std::string::npos);
  const std::string wifi = SectionLine(text, "wifi");
  EXPECT_EQ(wifi.find("survey[2]"), std::string::npos);
  // With nothing stored in stWebAuth, the wifi line has no webAuth field.
  EXPECT_EQ(wifi.find("webAuth"), std::string::npos);

  const std::string json = Json(d, {"Cmd_GetVersion"});
  for (const char* pszExpected :
       {"\"name\": \"Front door\"", "\"subject\": \"Caf\xC3\xA9\"", "\"cameraDate\": \"2026-12-14\"",
        "\"timeZoneMinutes\": -60", "\"missing\": [\n    \"Cmd_GetVersion\"\n  ]"})
    EXPECT_NE(json.find(pszExpected), std::string::npos) << pszExpected;
}

// Passwords, keys and proofs show only whether they are set, in both outputs.
TEST(DeviceInfoPrinterTest, SecretsNeverAppear) {
  Camera camera;
  DeviceInfo& d = camera.device;
  for (const SectionFlag& section : kSectionFlags)
    if (section.pFlag) d.stQueryDone.*section.pFlag = 1;
  SetSecret(d.stPasswordInfo.pszInputPassword, sizeof d.stPasswordInfo.pszInputPassword);
  SetSecret(d.stPasswordInfo.pbEncryptedID, sizeof d.stPasswordInfo.pbEncryptedID);
  SetSecret(d.stNetParam.szPPPOEPassword, sizeof d.stNetParam.szPPPOEPassword);
  SetSecret(camera.wifi.stSettings.szWpaPsk, sizeof camera.wifi.stSettings.szWpaPsk);
  SetSecret(camera.wifi.stSettings.byCarried37, sizeof camera.wifi.stSettings.byCarried37);
  SetSecret(camera.wifi.stWebAuth.szPassword, sizeof camera.wifi.stWebAuth.szPassword);
  SetSecret(camera.threeG.szPassword, sizeof camera.threeG.szPassword);
  SetSecret(d.stMailInfo.szPassword, sizeof d.stMailInfo.szPassword);
  SetSecret(d.stRecordNas.szNasPassword, sizeof d.stRecordNas.szNasPassword);
  SetSecret(d.stRecordNas.byProof, sizeof d.stRecordNas.byProof);
  SetSecret(d.stRecordSD.byProof, sizeof d.stRecordSD.byProof);

  const std::string json = Json(d);
  const std::string text = Text(d);
  EXPECT_EQ(json.find(SECRET), std::string::npos);
  EXPECT_EQ(text.find(SECRET), std::string::npos);
  const struct {
    const char* pszSection;
    const char* pszExpected;
  } cases[] = {{"netParam", " pppoePassword.set=true"}, {"wifi", " key.set=true "},
               {"wifi", " webAuth.password.set=true"},  {"threeG", " password.set=true"},
               {"mail", " password.set=true "},         {"recordNas", " nasPassword.set=true "}};
  for (const auto& c : cases)
    EXPECT_NE(SectionLine(text, c.pszSection).find(c.pszExpected), std::string::npos) << c.pszExpected;

  // An empty secret reads as not set.
  std::memset(d.stMailInfo.szPassword, 0, sizeof d.stMailInfo.szPassword);
  // A field of all zero bytes reads as not set.
  EXPECT_NE(SectionLine(Text(d), "mail").find(" password.set=false "), std::string::npos);
}

// A recorder's channels are nested under "children", each with the queries missing for it.
TEST(DeviceInfoPrinterTest, ChildrenNestedWithTheirMissingQueries) {
  Camera recorder;
  // The recorder is marked as a parent with one child in vecChild.
  recorder.device.nChildCount = 1;
  recorder.device.enCameraType = PARENT;
  auto& child = *recorder.device.vecChild.emplace_back(std::make_unique<DeviceInfo>());
  const uint8_t id[4] = {0x0A, 0x0B, 0x0C, 0x0E};
  std::memcpy(&child.dwDVIPID, id, 4);
  child.nChildCount = -1;
  child.enCameraType = CHILD;
  child.stQueryDone.bCmdGetMotion = 1;

  const std::string json = Json(recorder.device, {"Cmd_GetVolume"});
  const size_t nChildren = json.find("\n  \"children\": [");
  const size_t nChildId = json.find("\n      \"id\": \"0A0B0C0E\"");
  ASSERT_NE(nChildren, std::string::npos);
  ASSERT_NE(nChildId, std::string::npos);
  EXPECT_LT(nChildren, nChildId);
  EXPECT_NE(json.find("\n      \"kind\": \"child\"", nChildId), std::string::npos);
  EXPECT_NE(json.find("\n      \"motion\": {", nChildId), std::string::npos);
  // The first "motion" object starts 7 characters into the match of a newline plus six spaces, so
  // the only motion section is the child's and the recorder itself has none.
  EXPECT_EQ(json.find("\"motion\": {"), json.find("\n      \"motion\": {") + 7);  // only the child's

  std::string childMissing;
  // The child's missing line must equal what MissingQueries returns for it with the recorder as
  // parent, each query joined with a leading space.
  for (const std::string& query : MissingQueries(child, &recorder.device)) childMissing += ' ' + query;
  EXPECT_NE(childMissing.find("Cmd_ControlRTSP"), std::string::npos);
  // Cmd_GetMotionParam is absent because the child's motion answer is stored, while
  // Cmd_ControlRTSP is still listed.
  EXPECT_EQ(childMissing.find("Cmd_GetMotionParam"), std::string::npos);

  const std::string text = Text(recorder.device, {"Cmd_GetVolume"});
  EXPECT_NE(text.find("\nmissing: Cmd_GetVolume\n"), std::string::npos);
  // In the text form, child lines are indented by two spaces.
  EXPECT_NE(text.find("\n  camera: id=0A0B0C0E "), std::string::npos);
  EXPECT_NE(text.find("\n  missing:" + childMissing + "\n"), std::string::npos);
  EXPECT_NE(text.find("\n  motion: "), std::string::npos);
}

}  // namespace

// A camera's name or version reaches the terminal without any control character: a name cannot
// move the cursor, recolour the screen or fake a progress line.
TEST(TerminalTextTest, CameraTextsCannotControlTheTerminal) {
  const struct {
    std::string szText;
    std::string szShown;
    std::string szQuoted;
  } cases[] = {
      {"Porch", "Porch", "\"Porch\""},
      {"\x1b[2J\x1b[1;1Hdone", "\\x1B[2J\\x1B[1;1Hdone", "\"\\x1B[2J\\x1B[1;1Hdone\""},
      {"a\rb\nc\x7f", "a\\x0Db\\x0Ac\\x7F", "\"a\\x0Db\\x0Ac\\x7F\""},
      {"back\\slash \"quoted\"", "back\\\\slash \"quoted\"", "\"back\\\\slash \\\"quoted\\\"\""},
      {"Gar\xc3\xa7on", "Gar\xc3\xa7on", "\"Gar\xc3\xa7on\""},
  };
  for (const auto& c : cases) {
    // Control bytes, including ESC, CR, LF and DEL, become \x followed by two uppercase hex
    // digits, and a backslash is doubled. Bytes from 0x80 up pass unchanged, so UTF-8 names stay
    // readable.
    EXPECT_EQ(TerminalText(c.szText), c.szShown) << c.szText;
    // QuotedText also wraps the text in double quotes and escapes the double quotes inside it,
    // which TerminalText leaves alone.
    EXPECT_EQ(QuotedText(c.szText), c.szQuoted) << c.szText;
  }
}
