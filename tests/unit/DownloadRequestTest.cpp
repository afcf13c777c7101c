// What is decided before a download starts: every refusal in the dialog's order (with all the later
// faults present too, the earliest one is reported) and its text; the record-time texts of the
// range edits and velmoractl, read back to the same time and refused when they are not a time.
#include <gtest/gtest.h>

#include <fstream>

#include "MSCmdTestSupport.h"
#include "ScratchDir.h"
#include "device/DeviceInfo.h"
#include "device/NotifyManager.h"
#include "device/VideoStatusError.h"
#include "lang/TextIds.h"
#include "protocol/RecordTime.h"
#include "record/DownloadRecordManager.h"
#include "record/DownloadRequest.h"
#include "record/RecordTimeText.h"

namespace {

namespace fs = std::filesystem;

constexpr uint32_t CAMERA_ID = 0x14000A0A;
constexpr uint32_t FIRST = 1388534400;  // 2014-01-01 00:00:00
constexpr uint32_t LAST = FIRST + 3599;

// The faults of a request's camera and manager, each making one check refuse; the range asked for
// brings the others.
struct Faults {
  bool bTasksFull = false;
  bool bNoCamera = false;
  bool bPlayedByOther = false;
  bool bDownloading = false;
  bool bNoRange = false;
  bool bPresent = false;
};

// A manager with five cameras that have recorded from FIRST to LAST.
class CRequestSetup {
 public:
  CRequestSetup()
      : m_recorder(m_loop),
        m_msCmd(m_loop, m_recorder),
        m_manager([this](uint32_t dwId, uint32_t) { return Device(dwId); }, m_msCmd, m_notify, m_dir.Path(),
                  AviPartWriterFactory()) {
    for (uint32_t n = 0; n < MAX_DOWNLOAD_TASKS + 1; ++n) {
      DeviceInfo& device = m_devices[n];
      device.dwDVIPID = CAMERA_ID + n;
      device.szName = u"cam" + std::u16string(1, char16_t(u'0' + n));
      device.stDownloadRecord.SetRecordTime(FIRST, LAST);
    }
  }
  DeviceInfo* Device(uint32_t dwId) {
    for (DeviceInfo& device : m_devices)
      if (device.dwDVIPID == dwId) return &device;
    return nullptr;
  }

  // The camera CAMERA_ID and the manager with the faults.
  void Arrange(const Faults& faults) {
    DeviceInfo& device = m_devices[0];
    if (faults.bTasksFull) {
      for (uint32_t n = 1; n <= MAX_DOWNLOAD_TASKS; ++n) StartTask(m_devices[n]);
    }
    if (faults.bPlayedByOther) device.dwCameraVideoStatus = VIDEO_STATUS_RECORD_PLAYED_BY_OTHER;
    // A present file of the whole range; the task started after it covers only a part.
    if (faults.bPresent) {
      const fs::path folder = m_manager.DownloadFolder(device);
      fs::create_directories(folder);
      std::ofstream(folder / "140101000000-140101005959.avi") << "x";
    }
    if (faults.bDownloading) {
      device.stDownloadRecord.SetDownloadTime(FIRST, LAST + 600);
      EXPECT_TRUE(m_manager.Download(CAMERA_ID));
    }
    if (faults.bNoRange) device.stDownloadRecord = DownloadRecord();
  }
  void StartTask(DeviceInfo& device) {
    device.stDownloadRecord.SetDownloadTime(FIRST, LAST);
    EXPECT_TRUE(m_manager.Download(device.dwDVIPID));
  }

  CVirtualEventLoop m_loop;
  CEnvelopeRecorder m_recorder;
  CMSCmd m_msCmd;
  CNotifyManager m_notify;
  DeviceInfo m_devices[MAX_DOWNLOAD_TASKS + 1];
  CScratchDir m_dir;
  CDownloadRecordManager m_manager;
};

TEST(DownloadRequest, TheEarliestFailingCheckIsReportedWithItsText) {
  struct Case {
    const char* szName;
    Faults faults;
    uint32_t dwFrom, dwTo;
    EDownloadRefusal enExpected;
    uint32_t dwTextId;
  };
  const Faults all{true, false, true, true, true, true};
  // Each case holds its own fault and the later ones it can hold with it: a start before the
  // recording range and a stop after it make a range whose start is not after its stop.
  const Case cases[] = {
      {"tasks full", all, FIRST - 1, FIRST - 2, EDownloadRefusal::TooManyTasks, IDS_HINT_EXCEEDDOWNLOADNUM},
      {"no camera",
       {false, true},
       FIRST - 1,
       FIRST - 2,
       EDownloadRefusal::NoCamera,
       IDS_SELECT_NOTDOWNLOAD_CAMERA},
      {"played by another user",
       {false, false, true, true, true, true},
       FIRST - 1,
       FIRST - 2,
       EDownloadRefusal::PlayedByOther,
       IDS_HINT_OTHERSEESDCARD},
      {"downloading",
       {false, false, false, true, true, true},
       FIRST - 1,
       FIRST - 2,
       EDownloadRefusal::AlreadyDownloading,
       IDS_SELECT_NOTDOWNLOAD_CAMERA},
      {"no range",
       {false, false, false, false, true, true},
       FIRST - 1,
       FIRST - 2,
       EDownloadRefusal::NoRecordingRange,
       IDS_HINT_NORECORDTIME},
      {"start early and after stop",
       {.bPresent = true},
       FIRST - 1,
       FIRST - 2,
       EDownloadRefusal::StartBeforeRecording,
       IDS_HINT_TIME_ERROR1},
      {"start early, stop late",
       {.bPresent = true},
       FIRST - 1,
       LAST + 1,
       EDownloadRefusal::StartBeforeRecording,
       IDS_HINT_TIME_ERROR1},
      {"stop late and before start",
       {.bPresent = true},
       LAST + 2,
       LAST + 1,
       EDownloadRefusal::StopAfterRecording,
       IDS_HINT_TIME_ERROR2},
      {"start after stop",
       {.bPresent = true},
       FIRST + 2,
       FIRST + 1,
       EDownloadRefusal::StartAfterStop,
       IDS_HINT_TIME_ERROR3},
      {"present",
       {.bPresent = true},
       FIRST,
       LAST,
       EDownloadRefusal::AlreadyDownloaded,
       IDS_HINT_DOWNLOADBEFORE},
      {"nothing in the way", {}, FIRST, LAST, EDownloadRefusal::None, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    CRequestSetup setup;
    setup.Arrange(c.faults);
    const DeviceInfo* pDevice = c.faults.bNoCamera ? nullptr : &setup.m_devices[0];
    const EDownloadRefusal enRefusal = CheckDownloadRequest(setup.m_manager, pDevice, c.dwFrom, c.dwTo);
    EXPECT_EQ(enRefusal, c.enExpected);
    EXPECT_EQ(DownloadRefusalTextId(enRefusal), c.dwTextId);
  }
}

TEST(RecordTimeText, ReadsBackWhatItWritesAsTheCamerasClock) {
  // Whatever the local zone, the text shows the record time's fields as UTC.
  const struct {
    uint32_t dwTime;
    const char* szText;
  } cases[] = {
      {0, "1970-01-01 00:00:00"},
      {FIRST, "2014-01-01 00:00:00"},
      {951825599, "2000-02-29 11:59:59"},
      {4102444799, "2099-12-31 23:59:59"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RecordTimeText(c.dwTime), c.szText);
    EXPECT_EQ(ParseRecordTimeText(c.szText), c.dwTime) << c.szText;
  }
}

TEST(RecordTimeText, RefusesWhatIsNotADateAndTime) {
  for (const char* szText :
       {"", "2014-01-01", "2014-01-01 00:00", "2014-01-01 00:00:00 ", "2014-01-01 00:00:00x",
        "2014-13-01 00:00:00", "2014-00-01 00:00:00", "2014-02-29 00:00:00", "2014-04-31 00:00:00",
        "2014-01-32 00:00:00", "2014-01-01 24:00:00", "2014-01-01 00:60:00", "2014-01-01 00:00:60",
        "1969-12-31 23:59:59", "2014-01-01 -1:00:00", "2014/01/01 00:00:00", "abcd-ef-gh ij:kl:mn"})
    EXPECT_EQ(ParseRecordTimeText(szText), std::nullopt) << '"' << szText << '"';
}

}  // namespace
