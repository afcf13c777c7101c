#pragma once
// Records produced by the online answers (and sent back by the set requests). Plain structs with
// named fields; texts are fixed-width, NUL-padded byte fields as on the wire (not terminated when
// full). The size in each comment is the size of the record as the camera record keeps it;
// where the natural layout has that size a static_assert holds it.
// Layout decisions left open by the camera protocol are written down in docs/protocol/online.md.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

// --- media control and version -------------------------------------------------------------

// Answer 0xC1 to the start-video request.
struct StartVideoAnswer {
  uint32_t dwDVIPID = 0;
  uint32_t dwFirstWord = 0;  // body word 0, raw
  uint32_t dwStatus = 0;     // 0 success; 2 when the answer is too short to carry a status
  uint8_t byFlag = 0;        // bit 0 of body byte 8, 0 when absent
};

// Answer 0x89: two 16-byte texts, the second is the firmware version.
struct VersionReport {
  char szFirstField[16] = {};
  char szVersion[16] = {};
};

// --- viewer reports (code 0x08, class 2) ---------------------------------------------------

// Capability report 0x40 (kept per camera id).
struct CapabilityInfo {
  uint32_t dwDVIPID = 0;
  uint32_t dwCameraType = 0;     // capability word bits 19-24
  uint32_t dwCameraSubType = 0;  // capability word bits 24-31 (bit 24 is shared with the type)
  uint32_t dwCameraUIType = 0;   // category of dwCameraType: 1 TYPE_D, 2 TYPE_M, 3 TYPE_HD, 0 not listed
  uint8_t byCapabilityLow = 0;   // capability word bits 0-2
  uint8_t bSupportHD1080p = 0;   // bit 0
  uint8_t bCapabilityBit3 = 0;
  uint8_t bCapabilityBit4 = 0;
  uint8_t bCapabilityBit5 = 0;
  uint8_t bCapabilityBit6 = 0;
  uint8_t bColorOffset = 0;  // bit 7: colour bytes are unsigned with an offset of 128
  uint8_t bCapabilityBit8 = 0;
  uint8_t bCapabilityBit9 = 0;
  uint8_t bCapabilityBit10 = 0;
  uint8_t bCapabilityBit11 = 0;
  uint8_t bCapabilityBit16 = 0;
  uint8_t bCapabilityBit17 = 0;
  uint8_t bCapabilityBit18 = 0;
  uint16_t usWord2Low = 0;
  uint16_t usWord2High = 0;
  uint16_t usWord3Low = 0;
  uint16_t usWord3High = 0;
  uint32_t dwWord0 = 0;           // report word 0, kept
  uint32_t dwCapabilityWord = 0;  // report word 1 whole
};

// Microphone and speaker report 0x40000000. Volumes are raw (the device manager clamps).
struct VolumeReport {
  uint32_t dwDVIPID = 0;
  uint8_t bMicrophoneType = 0;  // W2 low byte
  uint8_t bVolMicrophone = 0;   // W1 bits 9-15
  uint8_t bVolSpeaker = 0;      // W1 bits 1-7
  uint32_t bMicEnable = 0;      // W1 bit 8
  uint32_t bSpkEnable = 0;      // W1 bit 0
};

// Video report 0x2000 (40 bytes).
struct VideoReport {
  uint32_t dwDVIPID = 0;
  uint8_t byFrameRateLow = 0;   // W1 bits 0-4
  uint8_t byResolution = 0;     // W1 bits 5-8
  uint16_t usBitrate = 0;       // W1 bits 9-24, Kbps
  uint8_t byFrameRate = 0;      // W1 bits 27-31
  uint8_t byVideoFormat = 0;    // W2 bits 0-3 (1 when the camera's category is 0)
  uint8_t byVideoStandard = 0;  // W2 bits 4-7: 1 PAL
  uint8_t byRateControl = 0;    // W2 bits 8-11: the rate-control flag sent in the RTSP stream words
  uint8_t byW2Bits28 = 0;       // W2 bits 28-31
  uint8_t bMainChannel = 0;     // W5 bit 0
  uint32_t dwColorWord = 0;     // W2 whole: byte k is colour parameter k
  uint32_t dwWord0 = 0;
  uint32_t dwWord1 = 0;
  uint32_t dwWord3 = 0;  // its low byte replaces both frame rates when byFrameRateLow is 0
  uint32_t dwWord4 = 0;
  uint32_t dwWord5 = 0;
};
static_assert(sizeof(VideoReport) == 40);

// RTSP report 0x80000080 (24 bytes); also what the RTSP page sends back.
struct RtspReport {
  uint32_t dwDVIPID = 0;
  uint8_t bEnableAuthenticate = 0;  // enable word bits 0-7
  uint8_t byMainFrameRate = 0;      // stream word bits 9-15
  uint8_t byMainResolution = 0;     // bits 2-5
  uint8_t byMainVideoFormat = 0;    // bits 6-8
  uint16_t usMainBitrate = 0;       // bits 16-31
  uint8_t bySubFrameRate = 0;
  uint8_t bySubResolution = 0;
  uint8_t bySubVideoFormat = 0;
  uint8_t bMainRateFlag = 0;  // main stream word bit 1
  uint16_t usSubBitrate = 0;
  uint16_t usEnableHigh = 0;  // enable word bits 16-31, sent back unchanged
  uint8_t bSubRateFlag = 0;   // sub stream word bit 1
  uint32_t dwLastValue = 0;   // sub-report word 4 when present; 0 when sent
};
static_assert(sizeof(RtspReport) == 24);

// Snapshot-server settings 0x80000081 (28 bytes as kept by the camera record).
struct SnapshotServerInfo {
  uint32_t dwDVIPID = 0;
  uint32_t ulOperation = 0;
  uint8_t bEnableSnapshotServer = 0;
  uint8_t ucPicCount = 0;
  uint8_t ucPicResolution = 0;  // 0 QQVGA, 1 QVGA, 2 VGA, 3 HD
  uint8_t bSendInTimer = 0;
  uint8_t b485Send = 0;
  uint8_t bRegion1Send = 0;
  uint8_t bRegion2Send = 0;
  uint8_t bRegion3Send = 0;
  uint8_t bRegionDISend = 0;
  uint16_t usTimeInterval = 0;  // seconds
  uint32_t ulServerIP = 0;
  uint32_t ulServerPort = 0;
  uint32_t ulSessionMode = 0;
};

// Motion parameters 0x01000000 (28 bytes); areas I, II, III in order.
struct MotionParam {
  uint32_t dwDVIPID = 0;
  uint8_t bEnable[3] = {};
  uint8_t bMotion[3] = {};  // mode: 0 rectangle, 1 alert line
  uint8_t bSen[3] = {};     // sensitivity 60-99
  uint8_t bLeft[3] = {};
  uint8_t bTop[3] = {};
  uint8_t bRight[3] = {};
  uint8_t bBottom[3] = {};
  uint8_t bThreshold = 0;
};
static_assert(sizeof(MotionParam) == 28);

// Alarm period 0x80000008: start and end of the period.
struct AlarmTime {
  uint32_t dwStartTime = 0;
  uint32_t dwEndTime = 0;  // 0 when the report carries only the start
};

// Sensor reports 0x100 of the 9900 family (category 1), after the 0xAE marker check.
struct Sensor9900Report {
  uint8_t b140AB = 0;           // W1 byte 1
  uint8_t b140AC = 0;           // W1 byte 2
  uint8_t b140AH = 0;           // W1 byte 3
  uint8_t b140AS = 0;           // W2 byte 0
  uint8_t b140GHorizontal = 0;  // W3 byte 0
  uint8_t b140GVertical = 0;    // W3 byte 1
};

// Sensor reports 0x100 of the 9P031 family (category 2 or 3).
struct Sensor9P031Report {
  uint8_t b140GSharpness = 0;   // W2 byte 1
  uint8_t b140GFreq = 0;        // W2 byte 2
  uint8_t b140GHorizontal = 0;  // W3 byte 0
  uint8_t b140GVertical = 0;    // W3 byte 1
  uint8_t b140GMode = 0;        // W4 byte 0
  uint8_t b140GTargetY = 0;     // W4 byte 1
};

// PTZ report 0x10.
struct PtzReport {
  uint32_t dwCommand = 0;  // high 16 bits 0x3008: the camera acknowledges a PTZ command
  uint32_t dwWord1 = 0;
  uint32_t dwWord2 = 0;
};

// The small reports used by pages only (viewer 0x04, 0x101, 0x400, 0x04000000, 0x80000040,
// 0x80000093, 0x80000094): their words in order, and for 0x101 the block after the word.
struct ViewerWordsReport {
  std::vector<uint32_t> dwWords;
  std::vector<uint8_t> block;
};

// Preset list (class 0x0F), kept per camera. A later list replaces the previous one.
struct PresetList {
  uint32_t dwPresetInfo = 0;                 // the header word as received
  uint8_t byHeaderByte = 0;                  // header bits 24-31
  uint8_t byNameLength = 0;                  // L: bytes per name, terminating zero included
  uint16_t usCount = 0;                      // n: presets in the last list
  std::map<uint32_t, std::string> mapNames;  // preset number -> name (UTF-8); empty names as " "
};

// --- settings answers with codes of their own -----------------------------------------------

// NTP settings 0x9C (64 bytes).
struct NtpInfo {
  uint32_t dwDVIPID = 0;
  uint16_t usTimeZone = 0;   // minutes east of UTC, two's complement
  uint16_t usNtpEnable = 0;  // 1 the camera sets its clock from the NTP server
  char szNtpServer[32] = {};
  uint8_t bDaylightSaving = 0;
  uint32_t dwUpdateInterval = 0;  // hours between NTP updates
  uint32_t dwCameraTime = 0;      // the camera's clock, BCD time word (seconds, minutes, hours)
  uint32_t dwCameraDate = 0;      // BCD date word (day, month, year - 2000)
  uint32_t dwKeptD4 = 0;          // optional
  uint8_t byKeptE = 0;            // optional
};
static_assert(sizeof(NtpInfo) == 64);

// SD or NAS recording settings 0xA4 / 0x93 (144 bytes): the record-settings block of the
// recording pages. The SD answer leaves the NAS fields zero.
struct RecordSettings {
  uint32_t dwDVIPID = 0;
  uint8_t byProof[16] = {};   // pbEncryptedID, filled by the page before a set
  uint32_t dwSizeLimit = 0;   // MB
  uint32_t dwNasAddress = 0;  // host order
  uint8_t byFlags = 0;  // bit 0 overwrite, 1 event, 2 enabled (NAS), 3 audio (NAS), 4-7 Area I, II, III, DI
  uint8_t byFrameRate = 0;       // dwSessionMode bits 9-15
  uint8_t byResolution = 0;      // dwSessionMode bits 2-5
  uint8_t bBootUpRecording = 0;  // SD only
  uint16_t usBitrate = 0;        // dwSessionMode bits 16-31
  char szNasPath[32] = {};
  char szNasAccount[16] = {};
  char szNasPassword[16] = {};
  uint8_t bScheduleEnabled = 0;
  uint8_t byScheduleType = 0;  // 1 daily, 3 weekly, 2 monthly
  uint8_t bHoursDefined = 0;
  uint8_t byHourMask[3] = {};
  uint8_t byWeekdayMask = 0;
  uint8_t byDateMask[4] = {};
  uint8_t byHourPlan[24] = {};
  uint8_t byKept[6] = {};  // SD: 5 bytes, NAS: 6 bytes, returned unchanged
  uint8_t byKeptByte = 0;
  uint32_t dwSessionMode = 0;  // as received; rebuilt from the three fields above when sent
};
static_assert(sizeof(RecordSettings) == 144);

// SD card information 0xC5 (stSDInfo, 16 bytes).
struct SDInfo {
  uint32_t dwCapacityMB = 0;
  uint32_t dwRecordDuration = 0;
  uint32_t dwUsedMB = 0;
  uint8_t bRecordWithoutEnd = 0;  // optional byte after the three words
};
static_assert(sizeof(SDInfo) == 16);

constexpr size_t MAIL_MAX_RECIPIENTS = 5;

// E-mail settings 0x99 (1048 bytes as kept by the camera record); the set request 0x18 sends
// the same fields.
struct MailInfo {
  uint32_t dwDVIPID = 0;
  char szServer[64] = {};
  char szAccount[64] = {};
  uint8_t bAuthentication = 0;
  char szSender[64] = {};
  char szPassword[64] = {};
  uint8_t bEnable = 0;  // the flags byte whole
  uint8_t bArea1 = 0;   // flags bit 0
  uint8_t bArea2 = 0;   // bit 1
  uint8_t bArea3 = 0;   // bit 2
  uint8_t bAreaDI = 0;  // bit 3
  char szSubject[128] = {};
  char szKept64[64] = {};        // returned unchanged
  char szBody[256] = {};         // with the placeholders <NETCAMNAME>, <SERIALNUMBER>, <TIME>, <MOTIONDESC>
  uint8_t byRecipientCount = 0;  // at most 5
  char szRecipients[MAIL_MAX_RECIPIENTS][64] = {};
};

// DO settings 0x9B (12 bytes).
struct DoInfo {
  uint32_t dwDVIPID = 0;
  uint8_t bDoArea1 = 0;
  uint8_t bDoArea2 = 0;
  uint8_t bDoArea3 = 0;
  uint8_t bDoDI = 0;
  uint8_t bSmsArea1 = 0;
  uint8_t bSmsArea2 = 0;
  uint8_t bSmsArea3 = 0;
  uint8_t bSmsDI = 0;
};
static_assert(sizeof(DoInfo) == 12);

// UPnP status 0xCB (16 bytes).
struct UpnpStatus {
  uint32_t dwDVIPID = 0;
  uint8_t bUpnpEnable = 0;
  uint8_t byUpnpState = 0;
  uint8_t byMapResult = 0;
  uint8_t byLowNibble = 0;   // fourth byte, bits 0-3
  uint8_t byHighNibble = 0;  // fourth byte, bits 4-7
  uint16_t usExternalPort = 0;
  uint16_t usExternalAppPort = 0;
};
static_assert(sizeof(UpnpStatus) == 16);

// Camera port record 0xB2.
struct CameraPortInfo {
  uint32_t dwFlag = 0;  // 0: the selected camera's video is restarted
  uint16_t usPort = 0;
  uint16_t usAppPort = 0;
  uint16_t usStreamPort = 0;
  uint16_t usFurther = 0;  // not on the wire
};

constexpr size_t PATROL_GROUPS = 10;
constexpr size_t PATROL_MAX_PRESETS = 64;
constexpr size_t PATROL_TIME_RANGES = 10;

struct PatrolGroup {
  uint8_t byGroupNumber = 0;
  uint8_t byPresetCount = 0;  // at most 64
  uint8_t byPresets[PATROL_MAX_PRESETS] = {};
};

struct PatrolTimeRange {
  uint8_t byGroupNumber = 0;
  uint8_t byZero[3] = {};
  uint32_t dwStart = 0;  // hour * 256 + minute
  uint32_t dwEnd = 0;
};

// Patrol schedule 0x2F / 0xAF (784 bytes).
struct PatrolSchedule {
  uint8_t byOperation = 0;  // 0 query, 1 set
  uint8_t bEnable = 0;
  uint8_t byGroupCount = 0;  // at most 10
  PatrolGroup groups[PATROL_GROUPS] = {};
  uint8_t byTimeRangeCount = 0;  // at most 10
  PatrolTimeRange ranges[PATROL_TIME_RANGES] = {};
};
static_assert(sizeof(PatrolSchedule) == 784);
static_assert(offsetof(PatrolSchedule, byTimeRangeCount) == 663);
static_assert(offsetof(PatrolSchedule, ranges) == 664);

// Frame-rate table 0xE8 (128 bytes).
struct FrameRangeTable {
  int8_t nCount = 0;  // 0: the built-in list
  int8_t nFrameRates[127] = {};
};
static_assert(sizeof(FrameRangeTable) == 128);

constexpr size_t RTMP_URL_MAX = 126;

struct RtmpUrl {
  uint8_t bEnabled = 0;
  uint8_t byLength = 0;  // as received; at most 126 is meaningful
  char szUrl[RTMP_URL_MAX] = {};
};

// RTMP settings block 0xDE / 0x5D (256 bytes).
struct RtmpSettings {
  RtmpUrl url[2];
};
static_assert(sizeof(RtmpSettings) == 256);

// Dome address and baud rate 0xDA.
struct DomeInfo {
  uint8_t byAddress = 0;    // 0 default
  uint16_t usBaudRate = 0;  // 0 default
};

// Snapshot-server account 0xE7 (answer to 0x77).
struct SnapshotAccountInfo {
  uint8_t byOperation = 0;
  uint32_t ulFtpAddress = 0;  // host order
  uint16_t usFtpPort = 0;
  uint8_t byAlarmTarget = 0;  // 0 server, 1 FTP, 2 e-mail
};

// Network-extension report 0xAB, shown by the camera details dialog.
struct NetworkExtendReport {
  uint8_t byConnType = 0;  // 1 wired
  uint8_t byLinkState = 0;
  uint16_t usLinkSpeed = 0;  // Mbps
  uint8_t byMac[6] = {};
  uint32_t dwIP = 0;  // host order
  uint32_t dwNetmask = 0;
  uint32_t dwGateway = 0;
  uint32_t dwDns1 = 0;
  uint32_t dwDns2 = 0;
};

// 0xA2, sent by the camera on its own.
struct Answer0xA2 {
  uint32_t dwRaw = 0;  // wire byte order
  uint32_t dwValue = 0;
};

// Text of a fixed-width field up to its first NUL.
template <size_t N>
std::string FieldText(const char (&field)[N]) {
  size_t n = 0;
  while (n < N && field[n] != '\0') ++n;
  return std::string(field, n);
}
