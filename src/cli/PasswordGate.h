#pragma once
// The password test of the live commands, as a double click in the live list does it: a camera
// with a password is let through only with a password that passes its test, read as one line from
// standard input (never from the command line).
#include "device/IDeviceManager.h"

// EXIT_OK when the camera may be selected, the password (if any) then stored; otherwise the reason
// is printed and the result is EXIT_REFUSED. The password is wiped on every path.
int PasswordGate(IDeviceManager& devices, const DeviceInfo& device, bool bPasswordStdin);
