#pragma once
// Event numbers that the online engine raises (CEngBase::Notify). For camera answers wParam is
// the camera id and lParam the content, except where noted.
#include <cstddef>
#include <cstdint>

enum EngCmdEvent : uint8_t {
  EVT_SCAN_FINISHED = 0,      // every sweep socket has finished; wParam 1
  EVT_CAPABILITY = 1,         // viewer report 0x40
  EVT_VIEWER_0400 = 2,
  EVT_VOLUME = 3,             // microphone and speaker report
  EVT_VIEWER_04000000 = 4,
  EVT_VIDEO_REPORT = 5,
  EVT_PTZ_REPORT = 7,
  EVT_ANSWER_90 = 8,
  EVT_DISCOVERY = 9,          // lParam: the camera list record
  EVT_ANSWER_84 = 10,
  EVT_START_VIDEO = 11,       // wParam 0
  EVT_ANSWER_43 = 12,
  EVT_VERSION = 13,
  EVT_ANSWER_86 = 14,
  EVT_ANSWER_91 = 15,
  EVT_ANSWER_8E = 16,
  EVT_ANSWER_8F = 17,
  EVT_ANSWER_97 = 18,
  EVT_PRESET_LIST = 19,
  EVT_ANSWER_72 = 20,
  EVT_NTP = 21,
  EVT_ANSWER_9D = 22,
  EVT_TIME_FORMAT = 23,       // content in wParam, camera id in lParam
  EVT_ANSWER_9F = 24,
  EVT_ANSWER_9E = 25,
  EVT_ANSWER_A2 = 26,
  EVT_RECORD_INFO = 27,
  EVT_ANSWER_C9 = 28,
  EVT_MOTION_PARAM = 29,
  EVT_VIEWER_0004 = 30,
  EVT_UPNP_STATE = 31,
  EVT_ANSWER_A7 = 32,
  EVT_ANSWER_B5 = 34,
  EVT_ANSWER_CC = 35,
  EVT_ANSWER_B3 = 36,
  EVT_ANSWER_A9 = 37,
  EVT_ANSWER_B6 = 38,
  EVT_VIEWER_0101 = 39,
  EVT_SD_INFO = 40,
  EVT_ANSWER_CD = 42,
  EVT_NETWORK_EXTEND = 43,
  EVT_RECORD_NAS = 44,
  EVT_MAIL = 45,
  EVT_ANSWER_98 = 46,
  EVT_ANSWER_AD = 47,
  EVT_DO = 48,
  EVT_ALARM_TIME = 49,        // content in wParam, camera id in lParam
  EVT_PATROL_SCHEDULE = 50,
  EVT_AUTO_SCAN = 51,         // content in wParam, camera id in lParam
  EVT_ANSWER_DA = 52,
  EVT_PORT = 53,
  EVT_VIEWER_80000040 = 54,
  EVT_VIDEO_SEQUENCE_CHANGED = 56,
  EVT_SENSOR_9900 = 57,
  EVT_SENSOR_9P031 = 58,
  EVT_SNAPSHOT_SERVER = 59,
  EVT_RTSP_REPORT = 60,
  EVT_ANSWER_E7 = 61,
  EVT_FRAME_RANGE = 62,
  EVT_VIEWER_80000093 = 63,
  EVT_ANSWER_DD = 64,
  EVT_ANSWER_DE = 65,
  EVT_VIEWER_80000094 = 66,
};

// Content of an answer whose body is passed on unparsed: valid only during the event.
struct RawAnswer {
  const uint8_t* pBody;
  size_t nLength;
};
