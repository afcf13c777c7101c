#pragma once
// Notification ids of the hub and the listener interface. A camera notification carries the
// camera's DeviceInfo, valid only during the call; "none" means a null pointer.
#include <cstdint>

// Mode and program.
constexpr uint32_t DWORD_NOTIFYID_MODE_REALTIME = 1;     // live-view tab chosen; none
constexpr uint32_t DWORD_NOTIFYID_MODE_PLAYBACK = 2;     // playback tab chosen; none
constexpr uint32_t DWORD_NOTIFYID_LANGUAGE_CHANGED = 3;  // another language chosen; none

// Camera state from the device manager and the network pages.
constexpr uint32_t DWORD_NOTIFYID_CAMERA_3G_STATUS = 46;        // camera
constexpr uint32_t DWORD_NOTIFYID_CAMERA_WIFI_SURVEY = 81;      // wireless answer after a re-scan; camera
constexpr uint32_t DWORD_NOTIFYID_CAMERA_INFO_COMMON = 101;     // selected live camera answered again; camera
constexpr uint32_t DWORD_NOTIFYID_CAMERA_CAPABILITY = 102;      // camera
constexpr uint32_t DWORD_NOTIFYID_CAMERA_VERSION = 103;         // camera
constexpr uint32_t DWORD_NOTIFYID_CAMERA_NETWORK_INFO = 104;    // camera
constexpr uint32_t DWORD_NOTIFYID_CAMERA_DSERVER_INFO = 105;    // camera
constexpr uint32_t DWORD_NOTIFYID_CAMERA_NETWORK_EXTEND = 106;  // the network-extension report
constexpr uint32_t DWORD_NOTIFYID_CAMERA_NETWORK_CABLE = 107;   // none
constexpr uint32_t DWORD_NOTIFYID_CAMERA_INFO_108 = 108;        // reserved: registered, never raised
constexpr uint32_t DWORD_NOTIFYID_CAMERA_INFO_109 = 109;        // reserved: registered, never raised

// Presence and discovery.
constexpr uint32_t DWORD_NOTIFYID_CAMERA_EXIST_ONLINE = 121;   // camera
constexpr uint32_t DWORD_NOTIFYID_CAMERA_EXIST_OFFLINE = 122;  // camera
constexpr uint32_t DWORD_NOTIFYID_CAMERA_LIST_INFO = 123;      // camera
constexpr uint32_t DWORD_NOTIFYID_SCAN_FINISH = 124;           // none

// Selection, sensors and video.
constexpr uint32_t DWORD_NOTIFYID_CAMERA_SELECT_REALTIME = 141;         // camera
constexpr uint32_t DWORD_NOTIFYID_CAMERA_CANCEL_SELECT_REALTIME = 142;  // camera
constexpr uint32_t DWORD_NOTIFYID_CAMERA_SELECT_PLAYBACK = 143;         // camera
constexpr uint32_t DWORD_NOTIFYID_CAMERA_CANCEL_SELECT_PLAYBACK = 144;  // camera
constexpr uint32_t DWORD_NOTIFYID_CAMERA_SENSOR_9P031 = 145;            // none
constexpr uint32_t DWORD_NOTIFYID_CAMERA_SENSOR_9900 = 146;             // none
constexpr uint32_t DWORD_NOTIFYID_CAMERA_VIDEO_STATUS_ERROR = 148;      // camera
constexpr uint32_t DWORD_NOTIFYID_CAMERA_RTSP_CHANGED = 149;            // none
constexpr uint32_t DWORD_NOTIFYID_VIDEO_START = 161;                    // the play type as a number
constexpr uint32_t DWORD_NOTIFYID_VIDEO_STOP = 162;                     // camera
constexpr uint32_t DWORD_NOTIFYID_CAMERA_COLOR = 163;                   // camera
constexpr uint32_t DWORD_NOTIFYID_CAMERA_IMAGE_164 = 164;               // none
constexpr uint32_t DWORD_NOTIFYID_SPEAK_TO_CAMERA = 165;                // none
constexpr uint32_t DWORD_NOTIFYID_LISTEN_FROM_CAMERA = 166;             // none
constexpr uint32_t DWORD_NOTIFYID_PLAYBACK_POSITION = 167;              // the frame's two position words
constexpr uint32_t DWORD_NOTIFYID_VIDEO_SEQUENCE_CHANGED = 168;         // camera
constexpr uint32_t DWORD_NOTIFYID_CAMERA_STREAM = 169;                  // the stream name text

// Recordings.
constexpr uint32_t DWORD_NOTIFYID_RECORD_DOWNLOAD_FINISH = 181;  // the task data
constexpr uint32_t DWORD_NOTIFYID_CAMERA_SD_RECORD = 201;        // none

// Every id above, for a listener that takes them all.
constexpr uint32_t ALL_NOTIFY_IDS[] = {
    DWORD_NOTIFYID_MODE_REALTIME,
    DWORD_NOTIFYID_MODE_PLAYBACK,
    DWORD_NOTIFYID_LANGUAGE_CHANGED,
    DWORD_NOTIFYID_CAMERA_3G_STATUS,
    DWORD_NOTIFYID_CAMERA_WIFI_SURVEY,
    DWORD_NOTIFYID_CAMERA_INFO_COMMON,
    DWORD_NOTIFYID_CAMERA_CAPABILITY,
    DWORD_NOTIFYID_CAMERA_VERSION,
    DWORD_NOTIFYID_CAMERA_NETWORK_INFO,
    DWORD_NOTIFYID_CAMERA_DSERVER_INFO,
    DWORD_NOTIFYID_CAMERA_NETWORK_EXTEND,
    DWORD_NOTIFYID_CAMERA_NETWORK_CABLE,
    DWORD_NOTIFYID_CAMERA_INFO_108,
    DWORD_NOTIFYID_CAMERA_INFO_109,
    DWORD_NOTIFYID_CAMERA_EXIST_ONLINE,
    DWORD_NOTIFYID_CAMERA_EXIST_OFFLINE,
    DWORD_NOTIFYID_CAMERA_LIST_INFO,
    DWORD_NOTIFYID_SCAN_FINISH,
    DWORD_NOTIFYID_CAMERA_SELECT_REALTIME,
    DWORD_NOTIFYID_CAMERA_CANCEL_SELECT_REALTIME,
    DWORD_NOTIFYID_CAMERA_SELECT_PLAYBACK,
    DWORD_NOTIFYID_CAMERA_CANCEL_SELECT_PLAYBACK,
    DWORD_NOTIFYID_CAMERA_SENSOR_9P031,
    DWORD_NOTIFYID_CAMERA_SENSOR_9900,
    DWORD_NOTIFYID_CAMERA_VIDEO_STATUS_ERROR,
    DWORD_NOTIFYID_CAMERA_RTSP_CHANGED,
    DWORD_NOTIFYID_VIDEO_START,
    DWORD_NOTIFYID_VIDEO_STOP,
    DWORD_NOTIFYID_CAMERA_COLOR,
    DWORD_NOTIFYID_CAMERA_IMAGE_164,
    DWORD_NOTIFYID_SPEAK_TO_CAMERA,
    DWORD_NOTIFYID_LISTEN_FROM_CAMERA,
    DWORD_NOTIFYID_PLAYBACK_POSITION,
    DWORD_NOTIFYID_VIDEO_SEQUENCE_CHANGED,
    DWORD_NOTIFYID_CAMERA_STREAM,
    DWORD_NOTIFYID_RECORD_DOWNLOAD_FINISH,
    DWORD_NOTIFYID_CAMERA_SD_RECORD,
};

class INotifySink {
 public:
  virtual void NotifySink(uint32_t dwNotifyID, void* pData) = 0;

 protected:
  ~INotifySink() = default;
};
