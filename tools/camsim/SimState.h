#pragma once
// A simulated camera's settings as the online commands show and change them: per channel (a camera,
// or each child of a recorder) and camera-wide. The scenario keys set the starting values; the set
// requests change them while camsim runs. Layouts follow docs/protocol/online.md.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace camsim {

constexpr size_t kSdRecordBytes = 51;    // SD recording settings, wire form
constexpr size_t kNasRecordBytes = 119;  // NAS recording settings, wire form
constexpr size_t kRtmpBlockBytes = 256;
constexpr size_t kPatrolGroups = 10;
constexpr size_t kPresetNameBytes = 16;  // L of the preset list: the set request carries 16 bytes
constexpr uint32_t kMaxPresets = 97;     // 98 and 99 are the scan commands

// A stream word of the RTSP report and the recording session mode: bits 2..5 resolution, 6..8 video
// format, 9..15 frame rate, 16..31 bit rate.
constexpr uint32_t PackStreamWord(uint32_t uFrameRate, uint32_t uResolution, uint32_t uVideoFormat,
                                  uint32_t uBitrate) {
  return (uResolution & 0x0F) << 2 | (uVideoFormat & 0x07) << 6 | (uFrameRate & 0x7F) << 9 | uBitrate << 16;
}

std::vector<uint8_t> DefaultSdRecord();
std::vector<uint8_t> DefaultNasRecord();

struct MailSettings {
  std::string szServer = "smtp.camsim.test";
  std::string szAccount = "camera";
  uint8_t byAuthentication = 1;
  std::string szSender = "camera@camsim.test";
  std::string szPassword;
  uint8_t byFlags = 0;  // bits 0..3 Area I, II, III, DI; bit 4 enable
  std::string szSubject = "Camera alarm";
  std::string szKept;
  std::string szBody;
  std::vector<std::string> recipients;
};

struct SnapshotServer {
  uint8_t byEnable = 0;  // bit 0 enable, bits 1..2 resolution, bits 4..7 picture count
  uint8_t byMode = 0;    // send flags
  uint16_t usInterval_s = 60;
  uint32_t dwServer = 0;
  uint32_t dwPort = 0;
  uint32_t dwSessionMode = 0;
};

struct SnapshotAccount {
  uint32_t dwFtpAddress = 0;
  uint16_t usFtpPort = 21;
  uint8_t byAlarmTarget = 0;  // 0 server, 1 FTP, 2 e-mail
};

// What one channel answers: a camera, or one child of a recorder.
struct ChannelSettings {
  uint8_t byTimeFormat = 0;  // bits 0..6 display format, bit 7 time not shown

  uint8_t byMotionThreshold = 10;
  std::array<uint32_t, 3> dwMotionAreas{0x1E280A0A, 0, 0};  // left, top, right, bottom in bytes 0..3
  std::array<uint8_t, 3> byMotionSensitivity{89, 89, 89};
  uint8_t byMotionFlags = 0;  // bits 1..3 enable, bits 5..7 mode of areas I..III; bit 0 any enabled

  uint32_t dwAlarmStart = 0;  // hour * 256 + minute
  uint32_t dwAlarmEnd = 23 * 256 + 59;
  uint8_t byScanning = 0;  // automatic scan running

  uint32_t dwRtspEnable = 1;  // (further value << 16) | authentication switch
  uint32_t dwRtspMain = PackStreamWord(30, 7, 1, 1000);
  uint32_t dwRtspSub = PackStreamWord(15, 4, 1, 256);
  uint32_t dwRtspLast = 0;

  SnapshotServer snapshot;
  SnapshotAccount snapshotAccount;

  // The video report (Cmd_LoadConfig).
  uint8_t byFrameRate = 30;
  uint8_t byResolution = 7;
  uint16_t usBitrate = 1000;
  uint8_t byVideoFormat = 1;
  uint8_t byVideoStandard = 0;  // 1 PAL
  uint8_t byRateControl = 0;
  bool bMainChannel = true;

  MailSettings mail;
  uint8_t byDo = 0;
  uint8_t bySms = 0;

  std::vector<uint8_t> sdRecord = DefaultSdRecord();    // wire form, kSdRecordBytes
  std::vector<uint8_t> nasRecord = DefaultNasRecord();  // wire form, kNasRecordBytes
  uint32_t dwSdCapacityMB = 7580;
  uint32_t dwSdRecordedDuration = 0;
  uint32_t dwSdUsedMB = 0;

  std::vector<uint8_t> frameRates;  // the frame-range table; empty: the client's built-in list
};

struct PatrolRange {
  uint8_t byGroup = 0;
  uint32_t dwStart = 0;
  uint32_t dwEnd = 0;
};

struct PatrolSchedule {
  uint8_t byEnabled = 0;
  std::array<std::vector<uint8_t>, kPatrolGroups> groups;  // presets in tour order
  std::vector<PatrolRange> ranges;
};

enum class ESensorFamily { Both, Sensor9900, Sensor9P031 };

struct CameraSettings {
  uint32_t dwCameraType = 20;      // capability word bits 19..24
  uint32_t dwCameraSubType = 0;    // bits 24..31 (bit 24 shared with the type)
  uint32_t dwCapabilityFlags = 0;  // bits 0..18
  ESensorFamily enSensor = ESensorFamily::Both;
  // Sensor report values: 9900 family, 9P031 family, both.
  uint8_t by9900AB = 128, by9900AC = 128, by9900AH = 64, by9900AS = 128;
  uint8_t bySharpness = 8, byFrequency = 1, bySensorMode = 0, byTargetY = 128;
  uint8_t byHorizontal = 0, byVertical = 0;

  uint8_t bySpeakerOn = 1, bySpeakerVolume = 80;
  uint8_t byMicOn = 1, byMicVolume = 80, byMicType = 0;

  std::string szHardware = "CAMSIM-HW1";
  std::string szFirmware = "V2.3.1.0";
  uint32_t uRebootSilence_ms = 2000;

  int16_t sTimeZone_min = 0;  // east of UTC
  uint16_t usNtpEnable = 1;
  std::string szNtpServer = "pool.ntp.camsim.test";
  uint8_t byDaylightSaving = 0;
  uint32_t dwNtpInterval_h = 24;

  uint8_t byUpnpState = 1, byUpnpMapping = 0, byUpnpNibbles = 0;
  uint16_t usUpnpExternalPort = 8080, usUpnpExternalAppPort = 8081;
  uint16_t usCameraPort = 6000, usAppPort = 6001, usStreamPort = 6002;
  uint32_t dwPortFlag = 0;       // flag of the camera-port answer
  uint32_t uPortSilence_ms = 0;  // port queries go unanswered this long after the first one

  PatrolSchedule patrol;
  std::array<uint8_t, kRtmpBlockBytes> rtmp{};
  uint8_t byDomeAddress = 1;
  uint16_t usDomeBaud = 9600;

  uint32_t uPresetCount = 8;
  std::map<uint32_t, std::string> presetNames;

  ChannelSettings channel;

  // Run-time state.
  int64_t llClockOffset_s = 0;      // camera clock minus (UTC + time zone)
  uint64_t uRebootUntil_ms = 0;     // steady clock; the camera is silent until then
  uint64_t uFirstPortQuery_ms = 0;  // steady clock; 0 before the first port query
};

// False for a key that is not a settings key; throws CScenarioError for a bad value. A camera
// takes the camera-wide keys and the channel keys, a child only the channel keys.
bool ApplyCameraSettingsKey(CameraSettings& settings, std::string_view key, std::string_view value);
bool ApplyChannelSettingsKey(ChannelSettings& settings, std::string_view key, std::string_view value);

}  // namespace camsim
