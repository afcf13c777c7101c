#pragma once
// The camera clock: UTC of the host shifted by the camera's time zone and by what clock set requests
// moved it. The online commands carry it as BCD words (docs/protocol/online.md): time word =
// seconds | minutes << 8 | hours << 16, date word = day | month << 8 | (year - 2000) << 16.
#include <cstdint>

#include "SimState.h"

namespace camsim {

struct CameraTime {
  uint32_t dwTimeWord = 0;
  uint32_t dwDateWord = 0;
};

CameraTime CameraClockNow(const CameraSettings& settings);

// Sets the clock to the BCD words; false (clock unchanged) when a digit or a field is out of range.
bool SetCameraClock(CameraSettings& settings, const CameraTime& time);

}  // namespace camsim
