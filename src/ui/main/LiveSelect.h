#pragma once
// Selecting a camera for live view as the live list's double click does: nothing when it is the
// selected camera already; the password prompt when the camera has a password that no stored one
// passes; then the selection with the main stream.
#include <functional>
#include <optional>
#include <string>

#include "device/IDeviceManager.h"

class CNotifyManager;
class QWidget;

// Asks for the camera's password; nothing when the user cancels. bRetry: the last one was wrong.
using PasswordPrompt = std::function<std::optional<std::string>(const DeviceInfo& device, bool bRetry)>;

// True when the camera is (now) selected.
bool SelectLive(IDeviceManager& devices, CNotifyManager& notify, DeviceInfo& device,
                const PasswordPrompt& fnPrompt);

// A masked input dialog over the parent.
PasswordPrompt MakePasswordPrompt(QWidget* pParent);
