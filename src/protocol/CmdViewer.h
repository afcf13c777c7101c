#pragma once
// Viewer commands (code 0x08) the client sends: sub-commands, parameter packing and bodies.
#include <cstdint>
#include <span>

#include "protocol/OnlineRecords.h"
#include "protocol/ViewerCommand.h"

constexpr uint8_t CMD_VIEWER = 0x08;

enum ViewerSubCommand : uint32_t {
  VIEWER_IMAGE_PARAM = 0x00000001,
  VIEWER_CLASS4_REPORT = 0x00000004,
  VIEWER_PTZ = 0x00000010,
  VIEWER_QUERY_CAPABILITY = 0x00000020,
  VIEWER_CAPABILITY_REPORT = 0x00000040,
  VIEWER_IGNORED_80 = 0x00000080,
  VIEWER_SENSOR = 0x00000100,
  VIEWER_REPORT_0101 = 0x00000101,
  VIEWER_REPORT_0400 = 0x00000400,
  VIEWER_MIC_SPEAKER = 0x00000800,
  VIEWER_VIDEO_REPORT = 0x00002000,
  VIEWER_SYSTEM_VALUE = 0x00004000,  // carries the time-display switch
  VIEWER_AUDIO_CHANNEL = 0x00020000,
  VIEWER_LOAD_CONFIG = 0x00400000,
  VIEWER_MOTION = 0x01000000,
  VIEWER_REPORT_04000000 = 0x04000000,
  VIEWER_SYSTEM_COMMAND = 0x08000000,     // carries the clock
  VIEWER_SYSTEM_VALUE_PAIR = 0x10000000,  // carries the reboot
  VIEWER_GET_VOLUME = 0x20000000,
  VIEWER_VOLUME_REPORT = 0x40000000,
  VIEWER_MIC_DIALOG = 0x80000000,
  VIEWER_TIME_FORMAT = 0x80000001,
  VIEWER_MOTION_TIME = 0x80000008,
  VIEWER_AUTO_SCAN = 0x80000020,
  VIEWER_REPORT_80000040 = 0x80000040,
  VIEWER_RTSP = 0x80000080,
  VIEWER_SNAPSHOT_SERVER = 0x80000081,
  VIEWER_REPORT_80000093 = 0x80000093,
  VIEWER_REPORT_80000094 = 0x80000094,
};

// PTZ command words.
constexpr uint32_t PTZ_STOP = 0;
constexpr uint32_t PTZ_QUERY_PRESET = 0x20050000;
constexpr uint32_t PTZ_SET_PRESET_NAME = 0xC0030000;
constexpr uint32_t PTZ_DELETE_PRESET_NAME = 0xC0050000;
constexpr uint32_t PTZ_GOTO_PRESET = 0xC0070000;
constexpr uint32_t PTZ_SCAN_START = 0xC0070062;
constexpr uint32_t PTZ_SCAN_STOP = 0xC0070063;
constexpr size_t PTZ_DATA_BYTES = 16;

// Direction, zoom, focus and iris actions of the PTZ page.
enum PtzAction : uint16_t {
  PTZ_UP_LEFT = 0x400C,
  PTZ_UP = 0x4008,
  PTZ_UP_RIGHT = 0x400A,
  PTZ_LEFT = 0x4004,
  PTZ_RIGHT = 0x4002,
  PTZ_DOWN_LEFT = 0x4014,
  PTZ_DOWN = 0x4010,
  PTZ_DOWN_RIGHT = 0x4012,
  PTZ_ZOOM_OUT = 0x4040,
  PTZ_ZOOM_IN = 0x4020,
  PTZ_FOCUS_NEAR = 1,
  PTZ_FOCUS_FAR = 0x4080,
  PTZ_IRIS_OPEN = 2,
  PTZ_IRIS_CLOSE = 4,
};

constexpr uint32_t PtzMoveWord(uint16_t usAction, uint8_t byHorizontalSpeed, uint8_t byVerticalSpeed) {
  return (uint32_t{usAction} << 16) | (uint32_t{byHorizontalSpeed} << 8) | byVerticalSpeed;
}

// Operations of the RTSP and snapshot-server commands.
constexpr uint32_t RTSP_OP_QUERY = 0;
constexpr uint32_t RTSP_OP_SET = 4;
constexpr uint32_t SNAPSHOT_OP_QUERY = 0;
constexpr uint32_t SNAPSHOT_OP_SET = 1;
constexpr uint32_t MOTION_TIME_OP_QUERY = 0;
constexpr uint32_t MOTION_TIME_OP_SET = 1;

// Sensor queries: parameter bytes 1, 8 (9900) or 1, 13 (9P031), value 0xAE.
constexpr uint8_t SENSOR_QUERY_MARK = 0xAE;

// RTSP stream word: bit 1 rate flag, bits 2-5 resolution (at most 9), bits 6-8 video format
// (at most 7), bits 9-15 frame rate, bits 16-31 bit rate.
uint32_t PackRtspStreamWord(bool bRateFlag, uint32_t dwResolution, uint32_t dwVideoFormat,
                            uint32_t dwFrameRate, uint32_t dwBitrate);

// The enable, mode and parameter values of the snapshot-server command, packed as in its report.
struct SnapshotServerPacking {
  uint8_t byEnable;
  uint8_t byMode;
  uint16_t usParameter;
};
SnapshotServerPacking PackSnapshotServer(const SnapshotServerInfo& info);

// Local date and time of the camera clock.
struct ClockTime {
  unsigned nYear, nMonth, nDay, nHour, nMinute, nSecond;
};
// BCD words of the set-clock command: time = s | m << 8 | h << 16, date = d | mo << 8 | (y-2000) << 16.
uint32_t BcdTimeWord(const ClockTime& t);
uint32_t BcdDateWord(const ClockTime& t);

// Viewer command bodies.
ViewerCommandBody ViewerImageParam(uint8_t byParameter, uint8_t byValue);
// P2-P5: the data (at most 16 bytes, zero-padded), each four bytes taken little-endian.
ViewerCommandBody ViewerPtzCommand(uint32_t dwCommand, std::span<const uint8_t> data = {});
ViewerCommandBody ViewerQueryCapability(uint32_t dwLocalIp);
ViewerCommandBody ViewerSensor(uint8_t byA, uint8_t byB, uint8_t byC, uint32_t dwValue);
ViewerCommandBody ViewerSensorControl8();
ViewerCommandBody ViewerSensorControl13();
ViewerCommandBody ViewerMicSpeaker(uint8_t byVolume, uint32_t dwSwitch, uint32_t dwFurther);
ViewerCommandBody ViewerTimeDisplay(bool bShown);
ViewerCommandBody ViewerAudioChannel(bool bOn, bool bListen, bool bTalk);
ViewerCommandBody ViewerLoadConfig();
ViewerCommandBody ViewerGetMotionParam();
ViewerCommandBody ViewerSetMotionParam(const MotionParam& motion);
ViewerCommandBody ViewerSetClock(const ClockTime& t);
ViewerCommandBody ViewerReboot();
ViewerCommandBody ViewerGetVolume();
ViewerCommandBody ViewerMicDialog();
ViewerCommandBody ViewerGetTimeFormat();
ViewerCommandBody ViewerSetTimeFormat(uint8_t byFormat);
// The time-format byte that chooses another display format: bits 0-6 the format, bit 7 (time not
// shown on the video) kept from the camera's byte.
uint8_t TimeFormatByte(uint8_t byCurrent, uint8_t byFormatIndex);
ViewerCommandBody ViewerControlMotionTime(uint32_t dwOperation, uint32_t dwStart, uint32_t dwEnd);
ViewerCommandBody ViewerQuaryAutoScan();
ViewerCommandBody ViewerControlRTSP(uint32_t dwOperation, uint32_t dwEnable, uint32_t dwMain, uint32_t dwSub,
                                    uint32_t dwFurther);
// The RTSP page's set: enable word, both stream words from the record, the rate flag of the
// camera's video report.
ViewerCommandBody ViewerSetRtsp(const RtspReport& rtsp, bool bRateFlag);
ViewerCommandBody ViewerControlSnapshotServer(uint32_t dwOperation, uint8_t byEnable, uint8_t byMode,
                                              uint16_t usParameter, uint32_t ulServerIP,
                                              uint32_t ulServerPort, uint32_t ulSessionMode);
ViewerCommandBody ViewerPTZQueryPreset();
