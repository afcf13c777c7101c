/*
 * Copies a camera's volume report into its microphone record, with the microphone volume clamped,
 * and logs the stored values.
 */
#include "device/MicrophoneInfo.h"

#include "log/DebugLog.h"

void MicrophoneInfo::Store(const VolumeReport& report) {
  dwDVIPID = report.dwDVIPID;
  bMicrophoneType = report.bMicrophoneType;
  // A reported 150 is stored as 100. The speaker volume is copied unclamped.
  bVolMicrophone =
      report.bVolMicrophone > MICROPHONE_VOLUME_MAX ? MICROPHONE_VOLUME_MAX : report.bVolMicrophone;
  bVolSpeaker = report.bVolSpeaker;
  bMicEnable = report.bMicEnable;
  bSpkEnable = report.bSpkEnable;
}

void MicrophoneInfo::PrintInfo() const {
  VLOG(5,
       "MicrophoneInfo::PrintInfo: bMicrophoneType:%d, bVolMicrophone:%d, bVolSpeaker:%d, bMicEnable:%d, "
       "bSpkEnable:%d",
       bMicrophoneType, bVolMicrophone, bVolSpeaker, static_cast<int>(bMicEnable),
       static_cast<int>(bSpkEnable));
}
