// The main window's answer to a failed start-video status: which text, and whether the selection
// ends, the stored password is forgotten and the camera's download is cancelled.
#include <gtest/gtest.h>

#include "device/VideoStatusError.h"
#include "lang/TextIds.h"

namespace {
// One table row: the inputs passed to VideoStatusErrorAction and the text and three actions
// expected back. szName labels failures.
struct StatusCase {
  const char* szName;
  uint32_t dwStatus;
  bool bSelected;
  uint32_t enPlayType;
  bool bDownloading;
  uint32_t dwTextId;
  bool bCancelSelection, bClearPassword, bCancelDownload;
};

// Statuses 1 to 4, varying selection, play type and download. Status 1 ends only a live (type 1)
// selection. Status 3 forgets the password only when selected and cancels any running download.
// Status 4 ends a playback (type 2 or 3) selection, but for live it cancels the download instead.
constexpr StatusCase kCases[] = {
    {"internet mode, live selection", 1, true, 1, false, IDS_INTERNETMODE_PLAY_BY_OTHER, true, false, false},
    {"internet mode, playback selection", 1, true, 2, false, IDS_INTERNETMODE_PLAY_BY_OTHER, false, false,
     false},
    {"internet mode, not selected", 1, false, 1, false, IDS_INTERNETMODE_PLAY_BY_OTHER, false, false, false},
    {"too many viewers, live", 2, true, 1, true, IDS_PLAY_TOO_MANY_BY_OTHER, true, false, false},
    {"wrong password, live", 3, true, 1, false, IDS_PLAY_ERROR_PASSWORD, true, true, false},
    {"wrong password, playback, downloading", 3, true, 3, true, IDS_PLAY_ERROR_PASSWORD, true, true, true},
    {"wrong password, other camera downloading", 3, false, 1, true, IDS_PLAY_ERROR_PASSWORD, false, false,
     true},
    {"recording in use, playback type 3", 4, true, 3, false, IDS_RECORD_PLAY_BY_OTHER, true, false, false},
    {"recording in use, playback type 2", 4, true, 2, false, IDS_RECORD_PLAY_BY_OTHER, true, false, false},
    {"recording in use, live", 4, true, 1, true, IDS_RECORD_PLAY_BY_OTHER, false, false, true},
};

TEST(VideoStatusErrorTest, TextAndActionsByStatusSelectionAndDownload) {
  for (const StatusCase& c : kCases) {
    // The rows share one test, so the trace names the failing row, which the values alone would
    // not.
    SCOPED_TRACE(c.szName);
    const auto action = VideoStatusErrorAction(c.dwStatus, c.bSelected, c.enPlayType, c.bDownloading);
    // An empty optional ends the whole test here, before the dereferences below.
    ASSERT_TRUE(action.has_value());
    EXPECT_EQ(action->dwTextId, c.dwTextId);
    EXPECT_EQ(action->bCancelSelection, c.bCancelSelection);
    EXPECT_EQ(action->bClearPassword, c.bClearPassword);
    EXPECT_EQ(action->bCancelDownload, c.bCancelDownload);
  }
}

// Status 0, status 5 just past the known ones, and the largest value all give no action whatever
// the other arguments. The status is streamed so that a failure names it.
TEST(VideoStatusErrorTest, StatusOutsideTheKnownOnesHasNoAction) {
  for (uint32_t dwStatus : {0u, 5u, 0xFFFFFFFFu})
    EXPECT_FALSE(VideoStatusErrorAction(dwStatus, true, 1, true).has_value()) << dwStatus;
}
}  // namespace
