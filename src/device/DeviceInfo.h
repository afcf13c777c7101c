#pragma once
// The device manager's record of one camera: the discovery record, one sub-record per stored
// answer, the query-done flags, and the password, microphone and download parts. Windows read it
// afresh on every notification.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "device/DownloadRecord.h"
#include "device/MicrophoneInfo.h"
#include "device/PasswordInfo.h"
#include "protocol/CameraItem.h"
#include "protocol/OffCmdRecords.h"
#include "protocol/OnlineRecords.h"

constexpr size_t DEVICE_VERSION_BYTES = 16;  // 15 characters and a terminating zero

// One flag per answer, set by its handler once the answer is stored; the query plan asks again for
// every clear flag. Three flags copy discovery values: they enable the Wi-Fi, 3G and frame-range
// queries.
struct QueryDoneFlags {
  uint8_t bCmdGetVolume = 0;
  uint8_t bCmdGetSensorCap = 0;
  uint8_t bCmdGetVersion = 0;
  uint8_t bCmdGetDServerIP = 0;
  uint8_t bCmdGetUpnpStatus = 0;
  uint8_t bCmdGetPreset = 0;
  uint8_t bCmdQuaryAutoScan = 0;
  uint8_t bCmdAutoScanSchedule = 0;
  uint8_t bCategoryNotListed = 0;  // capability report of a type outside the camera-type table
  uint8_t bCmdGetSensor141A = 0;   // 9900 sensor report
  uint8_t bCmdGetSensor140G = 0;   // 9P031 sensor report
  uint8_t bCmdGetVideoReport = 0;
  uint8_t bCmdGetCameraPort = 0;
  uint8_t bCmdGetNetParam = 0;  // also cleared by the network page when it sends new settings
  uint8_t bHasWifi = 0;         // copy from discovery
  uint8_t bCmdGetWireless = 0;
  uint8_t bHas3G = 0;  // copy from discovery
  uint8_t bCmdGetWire3G = 0;
  uint8_t bCmdGet3GStatus = 0;
  uint8_t bFrameRangeSupport = 0;  // copy from discovery
  uint8_t bCmdGetFrameRange = 0;
  uint8_t bCmdGetRtsp = 0;
  uint8_t bCmdGetTimeFormat = 0;
  uint8_t bCmdGetNTP = 0;
  uint8_t bCmdGetMotion = 0;
  uint8_t bCmdGetSnapshotServer = 0;
  uint8_t bCmdGetMailInfo = 0;
  uint8_t bCmdGetDoInfo = 0;
  uint8_t bCmdGetAlarmTime = 0;
  uint8_t bCmdGetRecordSD = 0;
  uint8_t bCmdGetSDInfo = 0;
  uint8_t bCmdGetRecordNas = 0;
  uint32_t uPassCount = 0;  // query plan passes since the flags were last cleared
};
static_assert(sizeof(QueryDoneFlags) == 36);

// Frame and byte counters of the video panes, one per second: index 0 is the current second.
struct VideoCounters {
  uint32_t dwFrames[3] = {};
  uint32_t dwBytes[3] = {};
};

// Notifications and windows hold pointers to the record: it is neither copied nor moved.
struct DeviceInfo : CameraItem {
  DeviceInfo() = default;
  DeviceInfo(const DeviceInfo&) = delete;
  DeviceInfo& operator=(const DeviceInfo&) = delete;

  CapabilityInfo stCapabilityInfo;
  // Sensor settings: the 9P031 report fills the 140G bytes, the 9900 report the 140A bytes and
  // the vertical and horizontal bytes.
  uint8_t b140GMode = 0;
  uint8_t b140GFreq = 0;
  uint8_t b140GVertical = 0;
  uint8_t b140GHorizontal = 0;
  uint8_t b140GSharpness = 0;
  uint8_t b140GTargetY = 0;
  uint8_t bySensorByte6 = 0;
  uint8_t b140AB = 0;
  uint8_t b140AC = 0;
  uint8_t b140AH = 0;
  uint8_t b140AS = 0;
  VideoReport stVideoReport;
  RtspReport stRtspReport;  // the RTSP page writes its new values back into it
  DServerInfo stDServerInfo{};
  UpnpStatus stUpnpStatus;
  uint32_t dwPresetInfo = 0;
  PatrolSchedule stPatrolSchedule;
  CameraPortInfo stCameraPort;
  NetParam stNetParam{};
  WifiInfo* pWifiInfo = nullptr;      // kept and owned by the offline engine
  ThreeGInfo* pThreeGInfo = nullptr;  // kept and owned by the offline engine
  ThreeGStatus st3GStatus{};
  NtpInfo stNtpInfo;
  MotionParam stMotionParam;
  SnapshotServerInfo stSnapshotServer;
  MailInfo stMailInfo;
  DoInfo stDoInfo;
  AlarmTime stAlarmTime;
  RecordSettings stRecordSD;
  SDInfo stSDInfo;
  RecordSettings stRecordNas;
  FrameRangeTable stFrameRange;
  CameraKind enCameraType{};
  std::vector<std::unique_ptr<DeviceInfo>> vecChild;  // a recorder's channels, in discovery order
  char szVersion[DEVICE_VERSION_BYTES] = {};          // firmware edition
  uint8_t bScanning = 0;                              // the camera reports an automatic scan running
  uint8_t bTimeFormat = 0;
  uint8_t bSpeakToCam = 0;
  uint8_t bListenFromCam = 0;
  uint16_t usMsVersion = 0;          // protocol version of the camera's record engine
  uint32_t dwCameraVideoStatus = 0;  // status of the last start-video answer, 0 success
  uint8_t bySystemPage = 0;          // kept by the system pages
  uint8_t bIsExist = 0;              // the camera answers discovery
  QueryDoneFlags stQueryDone;
  uint8_t bReScanWifi = 0;  // a wireless re-scan was requested
  PasswordInfo stPasswordInfo;
  VideoCounters stVideoCounters;
  DownloadRecord stDownloadRecord;
  MicrophoneInfo stMicrophoneInfo;

  // When the camera goes absent: every query is asked again when it comes back.
  void ClearQueryDone();
  // When a live-view selection is cancelled: the capability report is kept.
  void ClearQueryDoneExceptSensorCap();
  // Keeps at most 15 characters of the version text.
  void SetVersion(const char* pszVersion, size_t nLength);

  void PrintInfo() const;
};

// The device manager's lookup by camera id and kind mask, over top-level cameras and their
// children; null when there is none.
using DeviceFinder = std::function<DeviceInfo*(uint32_t dwDVIPID, uint32_t dwMask)>;

// Fills the record from the camera's discovery record: the item, the discovery copies of the
// query-done flags, the password challenge (a child's from its parent) and the kind; then each
// child, found through finder (mask CHILD) or appended to the record's child list when new.
void CopyItemToDevice(DeviceInfo& device, const CameraItem& item, const DeviceFinder& finder);
