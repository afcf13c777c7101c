#pragma once
// Message vocabulary shared by the event loop and every message target.
#include <cstdint>

using UINT = uint32_t;
using WPARAM = uintptr_t;
using LPARAM = intptr_t;
using LRESULT = intptr_t;
using HWND = uint32_t;  // handle of a message target registered with the event loop; 0 is none

constexpr HWND NULL_HWND = 0;
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_USER = 0x0400;

// Socket notification events, carried in the low word of lParam.
constexpr LPARAM FD_READ = 0x01;
constexpr LPARAM FD_WRITE = 0x02;
constexpr LPARAM FD_CLOSE = 0x20;
