#pragma once
// The camera's microphone and speaker settings, from its microphone and speaker report.
#include <cstdint>

#include "protocol/OnlineRecords.h"

constexpr uint8_t MICROPHONE_VOLUME_MAX = 100;

struct MicrophoneInfo {
  uint32_t dwDVIPID = 0;
  uint8_t bMicrophoneType = 0;
  uint8_t bVolMicrophone = 0;  // 0-100
  uint8_t bVolSpeaker = 0;
  uint32_t bMicEnable = 0;
  uint32_t bSpkEnable = 0;

  // Takes the camera's microphone and speaker report; a microphone volume above 100 is kept as 100.
  void Store(const VolumeReport& report);

  void PrintInfo() const;
};
