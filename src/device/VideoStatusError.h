#pragma once
// What the main window does with a camera's failed start-video status: which message it shows and
// whether it ends the selection, clears the stored password and cancels the camera's downloads.
#include <cstdint>
#include <optional>

// The start-video status of a camera whose SD card another user plays back.
constexpr uint32_t VIDEO_STATUS_RECORD_PLAYED_BY_OTHER = 4;

struct VideoStatusAction {
  uint32_t dwTextId = 0;          // message text, formatted with the camera's name
  bool bCancelSelection = false;  // the status concerns the selected camera's current play type
  bool bClearPassword = false;    // with the selection: the password was refused
  bool bCancelDownload = false;   // the status also ends the camera's running download
};

// Nothing for a status outside 1-4 (a program error for the caller to log).
std::optional<VideoStatusAction> VideoStatusErrorAction(uint32_t dwCameraVideoStatus, bool bIsSelected,
                                                        uint32_t enSelectedPlayType, bool bDownloading);
