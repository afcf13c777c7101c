#pragma once
// Microseconds of the steady clock, for the delays the media paths measure.
#include <chrono>
#include <cstdint>

inline int64_t SteadyNowUs() {
  return std::chrono::duration_cast<std::chrono::microseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}
