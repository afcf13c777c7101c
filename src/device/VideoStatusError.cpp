/*
 * Turns a camera's start-video status 1 to 4 into a message and the actions to take, through a
 * rule table indexed by status minus one. Each rule's play-type test decides whether the selection
 * ends, and its download flag decides whether downloads are cancelled.
 */
#include "device/VideoStatusError.h"

#include <iterator>

#include "lang/TextIds.h"

namespace {
struct StatusRule {
  uint32_t dwTextId;
  bool (*concerns)(uint32_t enPlayType);  // whether the status concerns the selection's play type
  bool bAlsoDownload;
};

// Only play type 1 is concerned.
bool LiveOnly(uint32_t enPlayType) { return enPlayType == 1; }
bool AnyPlayType(uint32_t) { return true; }
// Play types 2 and 3 are concerned.
bool Playback(uint32_t enPlayType) { return enPlayType == 2 || enPlayType == 3; }

// By status 1-4: viewed in internet mode, too many viewers, wrong password, recording in use.
constexpr StatusRule kRules[] = {
    {IDS_INTERNETMODE_PLAY_BY_OTHER, LiveOnly, false},
    {IDS_PLAY_TOO_MANY_BY_OTHER, LiveOnly, false},
    {IDS_PLAY_ERROR_PASSWORD, AnyPlayType, true},
    {IDS_RECORD_PLAY_BY_OTHER, Playback, true},
};
constexpr uint32_t STATUS_WRONG_PASSWORD = 3;
}  // namespace

std::optional<VideoStatusAction> VideoStatusErrorAction(uint32_t dwCameraVideoStatus, bool bIsSelected,
                                                        uint32_t enSelectedPlayType, bool bDownloading) {
  // The status is unsigned, so this single check rejects both 0 and everything above 4.
  if (dwCameraVideoStatus < 1 || dwCameraVideoStatus > std::size(kRules)) return std::nullopt;
  const StatusRule& rule = kRules[dwCameraVideoStatus - 1];
  VideoStatusAction action;
  action.dwTextId = rule.dwTextId;
  action.bCancelSelection = bIsSelected && rule.concerns(enSelectedPlayType);
  // Only status 3, whose rule concerns any play type, clears the password, and only when the
  // camera is selected.
  action.bClearPassword = action.bCancelSelection && dwCameraVideoStatus == STATUS_WRONG_PASSWORD;
  // Download cancelling does not depend on the selection. Statuses 3 and 4 cancel a running
  // download.
  action.bCancelDownload = rule.bAlsoDownload && bDownloading;
  return action;
}
