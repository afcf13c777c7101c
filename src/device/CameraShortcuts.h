#pragma once
// What the shortcut buttons under the video do to the selected camera: the PC speaker switch
// (the camera's sound towards the PC), the camera's microphone volume and the SD-card recording
// switch. The windows only show the states these leave in DeviceInfo.
#include <cstdint>

#include "device/DeviceInfo.h"
#include "device/IDeviceManager.h"

class CEngCmd;
class CNotifyManager;

// The camera takes microphone volumes up to this value, although the slider reaches 100.
constexpr uint8_t MICROPHONE_VOLUME_SENT_MAX = 87;

// Sets bListenFromCam and applies it: on, the camera's stored microphone settings and the start of
// its sound towards the PC; off, the stop of that sound. Then the listen-state notification.
void SetListenFromCam(CEngCmd& engCmd, CNotifyManager& notify, DeviceInfo& device, bool bListen);

// Sends the microphone settings of the record (the volume held to MICROPHONE_VOLUME_SENT_MAX) and
// asks for the camera's microphone report again.
void SendMicrophoneSettings(CEngCmd& engCmd, const DeviceInfo& device);
// Stores a new microphone volume (0-100) in the record and sends it.
void SetMicrophoneVolume(CEngCmd& engCmd, DeviceInfo& device, uint8_t byVolume);

// Flips the camera's SD-recording flag, sends start (new flag 1) or stop and asks for a refresh.
// Returns the new flag.
uint8_t SwitchSdRecording(CEngCmd& engCmd, IDeviceManager& devices, DeviceInfo& device);
// The camera records to its SD card now.
bool IsSdRecording(const DeviceInfo& device);

// The program-wide SD-recording state that the SD-recording settings leave for the shortcut pane.
uint8_t GetSdRecordingState();
void SetSdRecordingState(uint8_t byState);
