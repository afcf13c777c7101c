/*
 * Carries out the shortcut actions on one camera's DeviceInfo. Each function updates the record
 * first and then sends the matching engine commands through CEngCmd. Turning listening on sends
 * the stored microphone settings before it opens the audio channel. A volume change goes through
 * the same sender, which caps the volume it sends. The SD-recording switch flips the record's flag
 * and asks for a user scan, while a file-local byte holds the program-wide recording state behind
 * its getter and setter.
 */
#include "device/CameraShortcuts.h"

#include <algorithm>

#include "device/NotifyManager.h"
#include "log/DebugLog.h"
#include "protocol/EngCmd.h"

namespace {
// Only GetSdRecordingState and SetSdRecordingState touch this byte, and it starts at 0; nothing
// here ties it to any record's RecordFlag.
uint8_t g_bySdRecordingState = 0;
}  // namespace

void SetListenFromCam(CEngCmd& engCmd, CNotifyManager& notify, DeviceInfo& device, bool bListen) {
  VLOG(4, "SetListenFromCam: id:%u, bListenFromCam:%d", device.dwDVIPID, bListen ? 1 : 0);
  // The flag is stored before any command goes out, so whoever handles the notification at the end
  // reads the new state from the record.
  device.bListenFromCam = bListen ? 1 : 0;
  if (bListen) {
    // On the way on, the stored volume and microphone switch reach the camera before its audio
    // channel opens.
    SendMicrophoneSettings(engCmd, device);
    engCmd.Cmd_AudioChannelSwitch(device.dwDVIPID, true, /*bListen=*/true, /*bTalk=*/false);
  } else {
    engCmd.Cmd_AudioChannelSwitch(device.dwDVIPID, false, /*bListen=*/true, /*bTalk=*/false);
  }
  notify.Notify(DWORD_NOTIFYID_LISTEN_FROM_CAMERA, nullptr);
}

void SendMicrophoneSettings(CEngCmd& engCmd, const DeviceInfo& device) {
  const MicrophoneInfo& mic = device.stMicrophoneInfo;
  // Example: a stored volume of 100 goes out as 87, and 50 goes out unchanged; the record itself
  // keeps the uncapped value.
  const uint8_t byVolume = std::min(mic.bVolMicrophone, MICROPHONE_VOLUME_SENT_MAX);
  engCmd.Cmd_SetMicSpeaker(device.dwDVIPID, byVolume, mic.bMicEnable, mic.bMicrophoneType);
  // The volume report is requested again after every settings change.
  engCmd.Cmd_GetVolume(device.dwDVIPID);
}

void SetMicrophoneVolume(CEngCmd& engCmd, DeviceInfo& device, uint8_t byVolume) {
  // Two caps apply: the record holds at most MICROPHONE_VOLUME_MAX, and SendMicrophoneSettings
  // caps the copy it sends at MICROPHONE_VOLUME_SENT_MAX.
  device.stMicrophoneInfo.bVolMicrophone = std::min(byVolume, MICROPHONE_VOLUME_MAX);
  SendMicrophoneSettings(engCmd, device);
}

bool IsSdRecording(const DeviceInfo& device) { return device.RecordFlag == 1; }

uint8_t SwitchSdRecording(CEngCmd& engCmd, IDeviceManager& devices, DeviceInfo& device) {
  // Only the value 1 counts as recording, so 1 becomes 0 and 0, 2 or any other value becomes 1.
  device.RecordFlag = IsSdRecording(device) ? 0 : 1;
  engCmd.Cmd_SDRecordSwitch(device.dwDVIPID, device.RecordFlag == 1);
  devices.ReSearchDevices();
  return device.RecordFlag;
}

uint8_t GetSdRecordingState() { return g_bySdRecordingState; }
void SetSdRecordingState(uint8_t byState) { g_bySdRecordingState = byState; }
