// The progress columns of the download dialog's rows.
#include <gtest/gtest.h>

#include "record/DownloadCameraList.h"

namespace {

// The percent is the second value over the first, rounded down: 150 of 600 gives 25%, and 599 of
// 600 shows 99% until the task is finished. A total of 0 shows 100%, a zero time shows empty, and
// the size is printed whole even past 32 bits.
TEST(DownloadProgressTexts, ReceivedTimeDataAndPercentAFinishedTaskShowingAll) {
  const struct {
    DownloadProgress progress;
    bool bFinished;
    DownloadProgressTexts expected;
  } cases[] = {
      {{600, 0, 0, 0}, false, {"", "0 KB", "0%"}},
      {{600, 150, 1388534550, 2048}, false, {"2014-01-01 00:02:30", "2048 KB", "25%"}},
      {{600, 599, 1388535000, 5000000000}, false, {"2014-01-01 00:10:00", "5000000000 KB", "99%"}},
      {{600, 599, 1388535000, 7}, true, {"2014-01-01 00:10:00", "7 KB", "100%"}},
      {{0, 0, 0, 0}, false, {"", "0 KB", "100%"}},  // nothing was missing
  };
  for (const auto& c : cases)
    EXPECT_EQ(ProgressTexts(c.progress, c.bFinished), c.expected) << c.progress.dwDoneSeconds << c.bFinished;
}

}  // namespace
