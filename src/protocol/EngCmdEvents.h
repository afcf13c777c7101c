#pragma once
// Event numbers that the online engine raises, with the record each carries. Unless noted:
// wParam = camera id (dwDVIPID); an event with an EventRecord below carries that record in lParam
// (valid only during the event), any other carries a plain value in lParam ("value").
#include <cstdint>

#include "protocol/CameraItem.h"
#include "protocol/EventRecord.h"
#include "protocol/OnlineRecords.h"
#include "protocol/RawAnswer.h"

enum EngCmdEvent : uint8_t {
  EVT_SCAN_FINISHED = 0,  // wParam 1, lParam 0: one sweep socket has finished
  EVT_CAPABILITY = 1,     // the engine's kept record of the camera
  EVT_VIEWER_0400 = 2,
  EVT_VOLUME = 3,           // volumes raw
  EVT_VIEWER_04000000 = 4,  // three words
  EVT_VIDEO_REPORT = 5,
  EVT_PTZ_REPORT = 7,
  EVT_DSERVER_MODE_ACK = 8,  // 0x90: value, the first body byte or 0
  EVT_DISCOVERY = 9,         // the camera list record
  EVT_ANSWER_84 = 10,
  EVT_START_VIDEO = 11,  // wParam 0; the record carries the camera id
  EVT_ANSWER_43 = 12,    // value (u32)
  EVT_VERSION = 13,
  EVT_PASSWORD_RESULT = 14,    // 0x86: value (u32 result)
  EVT_DSERVER_MODE2_ACK = 15,  // 0x91: value, the first body byte or 0
  EVT_SET_NAME_ACK = 16,       // 0x8E
  EVT_ANSWER_8F = 17,          // value (u8)
  EVT_ANSWER_97 = 18,          // value (u16)
  EVT_PRESET_LIST = 19,        // the engine's kept map of the camera
  EVT_ANSWER_72 = 20,          // value (u16)
  EVT_NTP = 21,
  EVT_ANSWER_9D = 22,
  EVT_TIME_FORMAT = 23,  // wParam = report word 1 (low byte bTimeFormat), lParam = camera id
  EVT_ANSWER_9F = 24,
  EVT_ANSWER_9E = 25,
  EVT_ANSWER_A2 = 26,
  EVT_RECORD_INFO = 27,     // SD
  EVT_SD_CARD_RESULT = 28,  // 0xC9: value (u32 result)
  EVT_MOTION_PARAM = 29,
  EVT_VIEWER_0004 = 30,  // one or two words
  EVT_UPNP_STATE = 31,
  EVT_SD_SWITCH = 32,  // 0xA7: SD layout
  EVT_ANSWER_B5 = 34,
  EVT_ANSWER_CC = 35,
  EVT_ANSWER_B3 = 36,
  EVT_ANSWER_A9 = 37,  // the engine has replied with request 0x31
  EVT_ANSWER_B6 = 38,
  EVT_VIEWER_0101 = 39,  // one word and the block
  EVT_SD_INFO = 40,
  EVT_ANSWER_CD = 42,
  EVT_NETWORK_EXTEND = 43,
  EVT_RECORD_NAS = 44,    // NAS
  EVT_MAIL = 45,          // sender already substituted
  EVT_MAIL_SET_ACK = 46,  // 0x98: value (u8)
  EVT_ANSWER_AD = 47,
  EVT_DO = 48,
  EVT_ALARM_TIME = 49,       // the record in wParam, lParam = camera id
  EVT_PATROL_SCHEDULE = 50,  // byOperation 1: acknowledgement, rest zero
  EVT_AUTO_SCAN = 51,        // wParam = report word 0 (low byte bScanning), lParam = camera id
  EVT_DOME = 52,
  EVT_PORT = 53,
  EVT_VIEWER_80000040 = 54,  // two words
  EVT_VIDEO_SEQUENCE_CHANGED = 56,
  EVT_SENSOR_9900 = 57,   // only reports marked 0xAE
  EVT_SENSOR_9P031 = 58,  // only reports marked 0xAE
  EVT_SNAPSHOT_SERVER = 59,
  EVT_RTSP_REPORT = 60,
  EVT_SNAPSHOT_ACCOUNT = 61,
  EVT_FRAME_RANGE = 62,
  EVT_VIEWER_80000093 = 63,  // three words
  EVT_RTMP_SET_ACK = 64,     // 0xDD: value, the first body byte or 0
  EVT_RTMP = 65,
  EVT_VIEWER_80000094 = 66,  // three words
};

// The record each event carries.
template <>
struct EventRecord<EVT_CAPABILITY> : RecordInLParam<const CapabilityInfo> {};
template <>
struct EventRecord<EVT_VIEWER_0400> : RecordInLParam<const ViewerWordsReport> {};
template <>
struct EventRecord<EVT_VOLUME> : RecordInLParam<const VolumeReport> {};
template <>
struct EventRecord<EVT_VIEWER_04000000> : RecordInLParam<const ViewerWordsReport> {};
template <>
struct EventRecord<EVT_VIDEO_REPORT> : RecordInLParam<const VideoReport> {};
template <>
struct EventRecord<EVT_PTZ_REPORT> : RecordInLParam<const PtzReport> {};
template <>
struct EventRecord<EVT_DISCOVERY> : RecordInLParam<const CameraItem> {};
template <>
struct EventRecord<EVT_ANSWER_84> : RecordInLParam<const RawAnswer> {};
template <>
struct EventRecord<EVT_START_VIDEO> : RecordInLParam<const StartVideoAnswer> {};
template <>
struct EventRecord<EVT_VERSION> : RecordInLParam<const VersionReport> {};
template <>
struct EventRecord<EVT_SET_NAME_ACK> : RecordInLParam<const RawAnswer> {};
template <>
struct EventRecord<EVT_PRESET_LIST> : RecordInLParam<const PresetList> {};
template <>
struct EventRecord<EVT_NTP> : RecordInLParam<const NtpInfo> {};
template <>
struct EventRecord<EVT_ANSWER_9D> : RecordInLParam<const RawAnswer> {};
template <>
struct EventRecord<EVT_ANSWER_9F> : RecordInLParam<const RawAnswer> {};
template <>
struct EventRecord<EVT_ANSWER_9E> : RecordInLParam<const RawAnswer> {};
template <>
struct EventRecord<EVT_ANSWER_A2> : RecordInLParam<const Answer0xA2> {};
template <>
struct EventRecord<EVT_RECORD_INFO> : RecordInLParam<const RecordSettings> {};
template <>
struct EventRecord<EVT_MOTION_PARAM> : RecordInLParam<const MotionParam> {};
template <>
struct EventRecord<EVT_VIEWER_0004> : RecordInLParam<const ViewerWordsReport> {};
template <>
struct EventRecord<EVT_UPNP_STATE> : RecordInLParam<const UpnpStatus> {};
template <>
struct EventRecord<EVT_SD_SWITCH> : RecordInLParam<const RecordSettings> {};
template <>
struct EventRecord<EVT_ANSWER_B5> : RecordInLParam<const RawAnswer> {};
template <>
struct EventRecord<EVT_ANSWER_CC> : RecordInLParam<const RawAnswer> {};
template <>
struct EventRecord<EVT_ANSWER_B3> : RecordInLParam<const RawAnswer> {};
template <>
struct EventRecord<EVT_ANSWER_A9> : RecordInLParam<const RawAnswer> {};
template <>
struct EventRecord<EVT_ANSWER_B6> : RecordInLParam<const RawAnswer> {};
template <>
struct EventRecord<EVT_VIEWER_0101> : RecordInLParam<const ViewerWordsReport> {};
template <>
struct EventRecord<EVT_SD_INFO> : RecordInLParam<const SDInfo> {};
template <>
struct EventRecord<EVT_ANSWER_CD> : RecordInLParam<const RawAnswer> {};
template <>
struct EventRecord<EVT_NETWORK_EXTEND> : RecordInLParam<const NetworkExtendReport> {};
template <>
struct EventRecord<EVT_RECORD_NAS> : RecordInLParam<const RecordSettings> {};
template <>
struct EventRecord<EVT_MAIL> : RecordInLParam<const MailInfo> {};
template <>
struct EventRecord<EVT_ANSWER_AD> : RecordInLParam<const RawAnswer> {};
template <>
struct EventRecord<EVT_DO> : RecordInLParam<const DoInfo> {};
template <>
struct EventRecord<EVT_ALARM_TIME> : RecordInWParam<const AlarmTime> {};
template <>
struct EventRecord<EVT_PATROL_SCHEDULE> : RecordInLParam<const PatrolSchedule> {};
template <>
struct EventRecord<EVT_DOME> : RecordInLParam<const DomeInfo> {};
template <>
struct EventRecord<EVT_PORT> : RecordInLParam<const CameraPortInfo> {};
template <>
struct EventRecord<EVT_VIEWER_80000040> : RecordInLParam<const ViewerWordsReport> {};
template <>
struct EventRecord<EVT_VIDEO_SEQUENCE_CHANGED> : RecordInLParam<const RawAnswer> {};
template <>
struct EventRecord<EVT_SENSOR_9900> : RecordInLParam<const Sensor9900Report> {};
template <>
struct EventRecord<EVT_SENSOR_9P031> : RecordInLParam<const Sensor9P031Report> {};
template <>
struct EventRecord<EVT_SNAPSHOT_SERVER> : RecordInLParam<const SnapshotServerInfo> {};
template <>
struct EventRecord<EVT_RTSP_REPORT> : RecordInLParam<const RtspReport> {};
template <>
struct EventRecord<EVT_SNAPSHOT_ACCOUNT> : RecordInLParam<const SnapshotAccountInfo> {};
template <>
struct EventRecord<EVT_FRAME_RANGE> : RecordInLParam<const FrameRangeTable> {};
template <>
struct EventRecord<EVT_VIEWER_80000093> : RecordInLParam<const ViewerWordsReport> {};
template <>
struct EventRecord<EVT_RTMP> : RecordInLParam<const RtmpSettings> {};
template <>
struct EventRecord<EVT_VIEWER_80000094> : RecordInLParam<const ViewerWordsReport> {};
