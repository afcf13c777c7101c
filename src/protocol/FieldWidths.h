#pragma once
// Widths of the camera's fixed text fields that both the requests and the camera record use.
#include <cstddef>

constexpr size_t CAMERA_NAME_BYTES = 32;
constexpr size_t PASSWORD_BYTES = 16;
