#pragma once
// Categories of the camera-type table (CameraType.ini): the section a camera type is listed in.
#include <cstdint>

enum CameraCategory {
  CATEGORY_NOT_LISTED = 0,
  CATEGORY_TYPE_D = 1,
  CATEGORY_TYPE_M = 2,
  CATEGORY_TYPE_HD = 3,
};

// Sensor family by category: TYPE_D has the 9900 sensor, TYPE_M and TYPE_HD the 9P031; a type not
// listed neither.
constexpr bool HasSensor9900(uint32_t dwCategory) { return dwCategory == CATEGORY_TYPE_D; }
constexpr bool HasSensor9P031(uint32_t dwCategory) {
  return dwCategory == CATEGORY_TYPE_M || dwCategory == CATEGORY_TYPE_HD;
}
