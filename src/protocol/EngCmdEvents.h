#pragma once
// Event numbers that the online engine raises (CEngBase::Notify), with what each carries.
// Unless noted: wParam = camera id (dwDVIPID), lParam = const pointer to the record named (see
// OnlineRecords.h), valid only during the event. "value" means lParam is the number itself.
#include <cstddef>
#include <cstdint>

enum EngCmdEvent : uint8_t {
  EVT_SCAN_FINISHED = 0,            // wParam 1, lParam 0: one sweep socket has finished
  EVT_CAPABILITY = 1,               // CapabilityInfo (the engine's kept record of the camera)
  EVT_VIEWER_0400 = 2,              // ViewerWordsReport
  EVT_VOLUME = 3,                   // VolumeReport (volumes raw)
  EVT_VIEWER_04000000 = 4,          // ViewerWordsReport (three words)
  EVT_VIDEO_REPORT = 5,             // VideoReport
  EVT_PTZ_REPORT = 7,               // PtzReport
  EVT_DSERVER_MODE_ACK = 8,         // 0x90: value, the first body byte or 0
  EVT_DISCOVERY = 9,                // CameraItem (the camera list record)
  EVT_ANSWER_84 = 10,               // RawAnswer
  EVT_START_VIDEO = 11,             // wParam 0, lParam StartVideoAnswer (carries the camera id)
  EVT_ANSWER_43 = 12,               // value (u32)
  EVT_VERSION = 13,                 // VersionReport
  EVT_PASSWORD_RESULT = 14,         // 0x86: value (u32 result)
  EVT_DSERVER_MODE2_ACK = 15,       // 0x91: value, the first body byte or 0
  EVT_SET_NAME_ACK = 16,            // 0x8E: RawAnswer
  EVT_ANSWER_8F = 17,               // value (u8)
  EVT_ANSWER_97 = 18,               // value (u16)
  EVT_PRESET_LIST = 19,             // PresetList (the engine's kept map of the camera)
  EVT_ANSWER_72 = 20,               // value (u16)
  EVT_NTP = 21,                     // NtpInfo
  EVT_ANSWER_9D = 22,               // RawAnswer
  EVT_TIME_FORMAT = 23,             // wParam = report word 1 (low byte bTimeFormat), lParam = camera id
  EVT_ANSWER_9F = 24,               // RawAnswer
  EVT_ANSWER_9E = 25,               // RawAnswer
  EVT_ANSWER_A2 = 26,               // Answer0xA2
  EVT_RECORD_INFO = 27,             // RecordSettings (SD)
  EVT_SD_CARD_RESULT = 28,          // 0xC9: value (u32 result)
  EVT_MOTION_PARAM = 29,            // MotionParam
  EVT_VIEWER_0004 = 30,             // ViewerWordsReport (one or two words)
  EVT_UPNP_STATE = 31,              // UpnpStatus
  EVT_SD_SWITCH = 32,               // 0xA7: RecordSettings (SD layout)
  EVT_ANSWER_B5 = 34,               // RawAnswer
  EVT_ANSWER_CC = 35,               // RawAnswer
  EVT_ANSWER_B3 = 36,               // RawAnswer
  EVT_ANSWER_A9 = 37,               // RawAnswer; the engine has replied with request 0x31
  EVT_ANSWER_B6 = 38,               // RawAnswer
  EVT_VIEWER_0101 = 39,             // ViewerWordsReport (one word and the block)
  EVT_SD_INFO = 40,                 // SDInfo
  EVT_ANSWER_CD = 42,               // RawAnswer
  EVT_NETWORK_EXTEND = 43,          // NetworkExtendReport
  EVT_RECORD_NAS = 44,              // RecordSettings (NAS)
  EVT_MAIL = 45,                    // MailInfo (sender already substituted)
  EVT_MAIL_SET_ACK = 46,            // 0x98: value (u8)
  EVT_ANSWER_AD = 47,               // RawAnswer
  EVT_DO = 48,                      // DoInfo
  EVT_ALARM_TIME = 49,              // wParam = const AlarmTime*, lParam = camera id
  EVT_PATROL_SCHEDULE = 50,         // PatrolSchedule (byOperation 1: acknowledgement, rest zero)
  EVT_AUTO_SCAN = 51,               // wParam = report word 0 (low byte bScanning), lParam = camera id
  EVT_DOME = 52,                    // DomeInfo
  EVT_PORT = 53,                    // CameraPortInfo
  EVT_VIEWER_80000040 = 54,         // ViewerWordsReport (two words)
  EVT_VIDEO_SEQUENCE_CHANGED = 56,  // RawAnswer
  EVT_SENSOR_9900 = 57,             // Sensor9900Report (only reports marked 0xAE)
  EVT_SENSOR_9P031 = 58,            // Sensor9P031Report (only reports marked 0xAE)
  EVT_SNAPSHOT_SERVER = 59,         // SnapshotServerInfo
  EVT_RTSP_REPORT = 60,             // RtspReport
  EVT_SNAPSHOT_ACCOUNT = 61,        // SnapshotAccountInfo
  EVT_FRAME_RANGE = 62,             // FrameRangeTable
  EVT_VIEWER_80000093 = 63,         // ViewerWordsReport (three words)
  EVT_RTMP_SET_ACK = 64,            // 0xDD: value, the first body byte or 0
  EVT_RTMP = 65,                    // RtmpSettings
  EVT_VIEWER_80000094 = 66,         // ViewerWordsReport (three words)
};

// An answer whose meaning is not known, passed on unparsed: valid only during the event.
struct RawAnswer {
  const uint8_t* pBody;
  size_t nLength;
};
