// The download engine: have and need maps from folder listings, the camera folder name, the order
// in which frames reach the writer, the watchdog restart and the task lifecycle of the manager.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <numeric>
#include <optional>
#include <random>

#include "MSCmdTestSupport.h"
#include "ScratchDir.h"
#include "device/DeviceInfo.h"
#include "device/NotifyManager.h"
#include "net/Packet.h"
#include "protocol/RecordTime.h"
#include "record/DownloadFolder.h"
#include "record/DownloadRecordManager.h"
#include "record/DownloadRequest.h"
#include "record/RecordTimeMap.h"

namespace {

namespace fs = std::filesystem;

uint32_t At(int nHour, int nMinute = 0, int nSecond = 0, int nDay = 1) {
  return ToRecordTime({2014, 1, nDay, nHour, nMinute, nSecond});
}

void Touch(const fs::path& file) { std::ofstream(file) << "x"; }

struct MapCase {
  const char* szName;
  std::vector<std::string> files;  // created in this order
  TimeMap have;
  uint32_t dwFrom, dwTo;
  TimeMap need;
};

TEST(DownloadTimeMaps, FolderListingsGiveHaveAndNeed) {
  const std::vector<MapCase> cases = {
      {"two adjoining hours join; only the third hour is missing",
       {"140101000000-140101005959.avi", "140101010000-140101015959.avi"},
       {{At(0), At(2)}},
       At(0),
       At(3),
       {{At(2), At(3)}}},
      {"listed in reverse: taken in name order",
       {"140101010000-140101015959.avi", "140101000000-140101005959.avi"},
       {{At(0), At(2)}},
       At(0),
       At(3),
       {{At(2), At(3)}}},
      {"a file over the start moves the start to its end",
       {"140101000000-140101005959.avi"},
       {{At(0), At(1)}},
       At(0, 30),
       At(1, 30),
       {{At(1), At(1, 30)}}},
      {"a file inside splits the need, the first part ending 1 s before it",
       {"140101010000-140101010959.avi"},
       {{At(1), At(1, 10)}},
       At(0),
       At(2),
       {{At(0), At(0, 59, 59)}, {At(1, 10), At(2)}}},
      {"a one-second hole is joined",
       {"140101000000-140101005959.avi", "140101010001-140101015959.avi"},
       {{At(0), At(2)}},
       At(0),
       At(2),
       {}},
      {"a two-second hole is kept",
       {"140101000000-140101005959.avi", "140101010002-140101015959.avi"},
       {{At(0), At(1)}, {At(1, 0, 2), At(2)}},
       At(0),
       At(2),
       {{At(1), At(1, 0, 1)}}},
      {"everything present: nothing needed",
       {"140101000000-140101015959.avi"},
       {{At(0), At(2)}},
       At(0, 10),
       At(1, 50),
       {}},
      {"other names, hidden files and reversed times are ignored",
       {"notes.avi", "140101000000_140101005959.avi", "140101005959-140101000000.avi",
        ".140101000000-140101005959.avi", "000000000000-140101005959.avi", "140101000000-140101005959.mp4"},
       {},
       At(0),
       At(1),
       {{At(0), At(1)}}},
      {"empty folder: the whole range", {}, {}, At(5), At(6), {{At(5), At(6)}}},
      {"a file of one second holds that second",
       {"140101000000-140101005959.avi", "140101010000-140101010000.avi"},
       {{At(0), At(1, 0, 1)}},
       At(0),
       At(1, 0, 2),
       {{At(1, 0, 1), At(1, 0, 2)}}},
  };
  for (const MapCase& c : cases) {
    SCOPED_TRACE(c.szName);
    const CScratchDir folder;
    for (const std::string& szFile : c.files) Touch(folder.Path(szFile));
    const TimeMap have = CalcHaveTime(folder.Path());
    EXPECT_EQ(have, c.have);
    EXPECT_EQ(CalcNeedTime(have, c.dwFrom, c.dwTo), c.need);
  }
}

TEST(DownloadTimeMaps, DirectoriesAndMissingFoldersHoldNothing) {
  const CScratchDir folder;
  fs::create_directories(folder.Path("140101000000-140101005959.avi"));
  EXPECT_TRUE(CalcHaveTime(folder.Path()).empty());
  EXPECT_TRUE(CalcHaveTime(folder.Path("missing")).empty());
}

TEST(DownloadFolder, CameraNamesStayInsideTheRecordFolder) {
  const std::vector<std::pair<std::u16string, std::string>> cases = {
      {u"Front door", "Front door"},
      {u"前门摄像机", "前门摄像机"},
      {u"../evil", "___evil"},
      {u"..", "__"},
      {u".hidden", "_hidden"},
      {u"a/b\\c", "a_b_c"},
      {u"tab\there\n", "tab_here_"},
      {u"v1.2..x", "v1.2..x"},
      {u"", "_"},
      {u"/", "_"},
  };
  for (const auto& [szName, szFolder] : cases) {
    EXPECT_EQ(SafeFolderName(szName), szFolder);
    const fs::path inside = fs::path(DownloadFolderOf("/rec", szName)).lexically_normal();
    EXPECT_EQ(inside.parent_path().parent_path(), fs::path("/rec")) << inside;
  }
}

// --- the task ----------------------------------------------------------------------------------

// What a part writer was given.
struct WrittenLog {
  std::vector<uint32_t> frames;  // the frame numbers, in writing order
  std::vector<std::pair<uint32_t, uint32_t>> parts;
  uint32_t dwFailFrom = UINT32_MAX;  // frames numbered from here on find the disk full
  bool bCloseFails = false;
};

class CLoggingWriter final : public IRecordPartWriter {
 public:
  CLoggingWriter(WrittenLog& log, uint32_t dwEnd) : m_log(log), m_dwEnd(dwEnd) {}
  bool FeedMediaData(const DownloadFrame& frame) override {
    if (m_nError != 0) return false;
    uint32_t dwNumber = 0;
    std::memcpy(&dwNumber, frame.pData, sizeof dwNumber);
    if (dwNumber >= m_log.dwFailFrom) {
      m_nError = ENOSPC;
      return false;
    }
    m_log.frames.push_back(dwNumber);
    return true;
  }
  uint32_t GetEndTime() const override { return m_dwEnd; }
  void SetMark() override {}
  void Close() override {
    if (m_log.bCloseFails && m_nError == 0) m_nError = EIO;
  }
  int WriteError() const override { return m_nError; }

 private:
  WrittenLog& m_log;
  uint32_t m_dwEnd;
  int m_nError = 0;
};

constexpr uint32_t CAMERA_ID = 0x14000A0A;
constexpr uint32_t FRAMES_PER_SECOND = 3;
constexpr size_t FRAME_BYTES = 600;
constexpr uint32_t FIRST_SECOND = 1388534400;  // 2014-01-01 00:00:00

// A recording of numbered frames, three per second from FIRST_SECOND on.
class CRecording {
 public:
  // nBytes long, at its own record time unless dwTime names one.
  DownloadFrame Frame(uint32_t dwNumber, size_t nBytes = FRAME_BYTES, uint32_t dwTime = 0) {
    auto& raw = m_raw[dwNumber];
    raw.assign(8, 0);
    raw[0] = 0x61;
    for (int i = 0; i < 4; ++i) raw.push_back(static_cast<uint8_t>(dwNumber >> (8 * i)));
    raw.resize(nBytes);  // the watchdog counts kilobytes
    DownloadFrame frame;
    frame.ulCameraID = CAMERA_ID;
    frame.pRawData = raw.data();
    frame.ulRawLen = static_cast<uint32_t>(raw.size());
    frame.pData = raw.data() + 8;
    frame.ulLen = uint32_t(nBytes - 8);
    frame.byMediaType = DOWNLOAD_MEDIA_VIDEO;
    frame.dwRecordTime = dwTime != 0 ? dwTime : TimeOf(dwNumber);
    return frame;
  }
  static uint32_t TimeOf(uint32_t dwNumber) { return FIRST_SECOND + dwNumber / FRAMES_PER_SECOND; }

 private:
  std::map<uint32_t, std::vector<uint8_t>> m_raw;
};

struct StartRequest {
  uint32_t dwStart, dwEnd;
};

class DownloadTaskTest : public ::testing::Test, protected INotifySink {
 protected:
  DownloadTaskTest()
      : m_recorder(m_loop),
        m_msCmd(m_loop, m_recorder),
        m_manager([this](uint32_t dwId, uint32_t) { return dwId == CAMERA_ID ? &m_device : nullptr; },
                  m_msCmd, m_notify, m_dir.Path(),
                  [this](uint32_t dwStart, uint32_t dwEnd, const std::string&) {
                    m_log.parts.push_back({dwStart, dwEnd});
                    return std::make_unique<CLoggingWriter>(m_log, dwEnd);
                  }) {
    m_device.dwDVIPID = CAMERA_ID;
    m_device.szName = u"cam";
    m_notify.RegisterNotify(DWORD_NOTIFYID_RECORD_DOWNLOAD_FINISH, this);
  }
  ~DownloadTaskTest() override { m_notify.RemoveNotify(DWORD_NOTIFYID_RECORD_DOWNLOAD_FINISH, this); }
  void NotifySink(uint32_t dwNotifyID, void*) override { m_finished.push_back(dwNotifyID); }

  void Start(uint32_t dwFrom, uint32_t dwTo) {
    m_device.stDownloadRecord.SetDownloadTime(dwFrom, dwTo);
    ASSERT_TRUE(m_manager.Download(CAMERA_ID));
  }
  void Feed(uint32_t dwNumber, uint32_t uSendSeq) {
    m_manager.FeedMediaData(m_recording.Frame(dwNumber), uSendSeq);
  }

  // Acknowledges every request as the camera would and returns the stream starts among them.
  std::vector<StartRequest> DeliverRequests() {
    std::vector<StartRequest> starts;
    for (int n = 0; n < 16 && m_msCmd.PendingCount(CAMERA_ID) > 0; ++n) {
      const std::vector<uint8_t>& body = m_recorder.sent.back().body;
      if (body[4 + 1] == 0x32) {
        CPacket packet(body.data() + 4 + 16, body.size() - 20);
        packet.ReadU32();
        packet.ReadU8();
        packet.ReadU8();
        const uint32_t dwStart = packet.ReadU32();
        packet.ReadU32();
        starts.push_back({dwStart, packet.ReadU32()});
      }
      m_msCmd.OnTransferAck(body.data(), 4, CAMERA_ID);
    }
    return starts;
  }

  CVirtualEventLoop m_loop;
  CEnvelopeRecorder m_recorder;
  CMSCmd m_msCmd;
  CNotifyManager m_notify;
  DeviceInfo m_device;
  WrittenLog m_log;
  CScratchDir m_dir;
  CDownloadRecordManager m_manager;
  CRecording m_recording;
  std::vector<uint32_t> m_finished;
};

// The name the writer gives a file of these first and last frame times.
std::string AviName(uint32_t dwFirst, uint32_t dwLast) {
  std::string szName;
  for (uint32_t dwTime : {dwFirst, dwLast}) {
    const RecordDateTime t = FromRecordTime(dwTime);
    char szPart[64];
    std::snprintf(szPart, sizeof szPart, "%02d%02d%02d%02d%02d%02d", t.nYear % 100, t.nMonth, t.nDay, t.nHour,
                  t.nMinute, t.nSecond);
    szName += szName.empty() ? szPart : std::string("-") + szPart;
  }
  return szName + ".avi";
}

std::vector<uint32_t> Numbers(uint32_t dwFirst, uint32_t dwCount) {
  std::vector<uint32_t> numbers(dwCount);
  std::iota(numbers.begin(), numbers.end(), dwFirst);
  return numbers;
}

TEST_F(DownloadTaskTest, FramesReachTheWriterInSendOrderOnce) {
  Start(FIRST_SECOND, FIRST_SECOND + 10);
  for (uint32_t uSeq : {0u, 2u, 3u, 1u, 2u, 0u, 5u, 4u, 5u}) Feed(uSeq, uSeq);
  EXPECT_EQ(m_device.stDownloadRecord.GetMaxContinuousAck(), 6u);
  EXPECT_EQ(m_device.stDownloadRecord.GetReceiveTime(), CRecording::TimeOf(5));
  m_manager.DownloadNext(CAMERA_ID);  // the camera has sent the part
  EXPECT_EQ(m_log.frames, Numbers(0, 6));
  EXPECT_FALSE(m_manager.IsDownloading(CAMERA_ID));
  EXPECT_EQ(m_finished, std::vector<uint32_t>{DWORD_NOTIFYID_RECORD_DOWNLOAD_FINISH});
}

TEST_F(DownloadTaskTest, SecondsAreWrittenWhole) {
  Start(FIRST_SECOND, FIRST_SECOND + 10);
  for (uint32_t n = 0; n < 5; ++n) Feed(n, n);
  EXPECT_EQ(m_log.frames, Numbers(0, 3));  // the second of frames 3 and 4 may not be complete yet
  m_manager.CancelDownload(CAMERA_ID);
  EXPECT_EQ(m_log.frames, Numbers(0, 3));  // a cancel leaves it out, for the next download to fetch
  EXPECT_TRUE(m_finished.empty());
  m_manager.CancelDownload(CAMERA_ID);  // no task: nothing happens
}

// The camera stalls after some frames, one of them lost; the watchdog asks again from the first
// second not written, and the camera sends from there in a new numbering, some of it twice and out
// of order. Every frame reaches the file exactly once.
TEST_F(DownloadTaskTest, WatchdogRestartNeitherRepeatsNorLosesFrames) {
  const uint32_t dwEnd = FIRST_SECOND + 20;
  Start(FIRST_SECOND, dwEnd);
  DeliverRequests();
  for (uint32_t n = 0; n < 8; ++n) Feed(n, n);
  Feed(9, 9);             // 8 was lost
  m_manager.CheckTask();  // the transfer moved since the start
  EXPECT_TRUE(DeliverRequests().empty());
  m_manager.CheckTask();  // nothing moved: restart
  const std::vector<StartRequest> starts = DeliverRequests();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].dwStart, CRecording::TimeOf(6));  // frames 6 and 7 were held, not written
  EXPECT_EQ(starts[0].dwEnd, dwEnd);
  EXPECT_EQ(m_device.stDownloadRecord.GetMaxContinuousAck(), 0u);

  // The new stream from frame 6 on: seq s carries frame 6 + s.
  for (uint32_t uSeq : {0u, 2u, 1u, 3u, 3u, 4u, 6u, 5u, 7u, 8u}) Feed(6 + uSeq, uSeq);
  m_manager.DownloadNext(CAMERA_ID);
  EXPECT_EQ(m_log.frames, Numbers(0, 15));
}

// Frames after a gap take room until the gap is filled: only a window of send sequences ahead, and
// a bounded number of bytes. A refused frame is not acknowledged, so the camera sends it again.
TEST_F(DownloadTaskTest, FramesAfterAGapAreKeptOnlyWithinTheReorderRoom) {
  constexpr uint32_t kWindow = CDownloadRecord::kReorderWindow;
  constexpr size_t kBig = 64 * 1024;
  Start(FIRST_SECOND, FIRST_SECOND + 100000);
  auto feed = [&](uint32_t uSeq, size_t nBytes = FRAME_BYTES) {
    return m_manager.FeedMediaData(m_recording.Frame(uSeq, nBytes), uSeq);
  };
  EXPECT_TRUE(feed(0));
  EXPECT_FALSE(feed(1 + kWindow));  // frame 1 is missing: one past the window
  EXPECT_FALSE(feed(0xFFFFFFF0u));
  EXPECT_TRUE(feed(kWindow));  // the window's last sequence
  // Large frames fill the byte room long before the window.
  uint32_t uSeq = 2;
  while (uSeq < kWindow && feed(uSeq, kBig)) ++uSeq;
  const uint32_t uFirstRefused = uSeq;
  EXPECT_LT(uFirstRefused, kWindow);
  EXPECT_LE(size_t(uFirstRefused - 2) * kBig, CDownloadRecord::kMaxPendingBytes);
  EXPECT_GE(size_t(uFirstRefused - 1) * kBig, CDownloadRecord::kMaxPendingBytes - kBig);
  EXPECT_EQ(m_device.stDownloadRecord.GetMaxContinuousAck(), 1u);
  // The gap is filled: the room empties, and what the camera sends again is taken.
  EXPECT_TRUE(feed(1));
  EXPECT_EQ(m_device.stDownloadRecord.GetMaxContinuousAck(), uFirstRefused);
  for (uint32_t u = uFirstRefused; u <= kWindow + 1; ++u) EXPECT_TRUE(feed(u)) << u;
  m_manager.DownloadNext(CAMERA_ID);
  EXPECT_EQ(m_log.frames, Numbers(0, kWindow + 2));
}

// A second larger than any camera sends is written before it ends; a restart then asks from the
// next second, so nothing of it is written twice.
TEST_F(DownloadTaskTest, AnOversizedSecondIsWrittenBeforeItEnds) {
  constexpr size_t kBig = 256 * 1024;
  constexpr uint32_t kFrames = uint32_t(CDownloadRecord::kMaxHeldSecondBytes / kBig) + 8;
  Start(FIRST_SECOND, FIRST_SECOND + 20);
  DeliverRequests();
  for (uint32_t n = 0; n < kFrames; ++n)
    ASSERT_TRUE(m_manager.FeedMediaData(m_recording.Frame(n, kBig, FIRST_SECOND), n));
  EXPECT_EQ(m_log.frames, Numbers(0, kFrames));
  m_manager.CheckTask();
  m_manager.CheckTask();  // nothing moved: restart
  const std::vector<StartRequest> starts = DeliverRequests();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].dwStart, FIRST_SECOND + 1);
  // The camera sends that second again first: dropped, then the next second is held as usual.
  ASSERT_TRUE(m_manager.FeedMediaData(m_recording.Frame(kFrames, FRAME_BYTES, FIRST_SECOND), 0));
  ASSERT_TRUE(m_manager.FeedMediaData(m_recording.Frame(kFrames + 1, FRAME_BYTES, FIRST_SECOND + 1), 1));
  m_manager.DownloadNext(CAMERA_ID);
  std::vector<uint32_t> want = Numbers(0, kFrames);
  want.push_back(kFrames + 1);
  EXPECT_EQ(m_log.frames, want);
}

// A write failure ends the task with its reason instead of the finish notification; the frame
// that found the disk full and every later one is refused (not acknowledged), and the camera's
// stream is stopped.
TEST_F(DownloadTaskTest, AWriteFailureEndsTheTaskWithItsReason) {
  const struct {
    const char* pszName;
    uint32_t dwFailFrom;
    bool bCloseFails;
    int nError;
  } cases[] = {
      {"a frame cannot be written", 4, false, ENOSPC},
      {"the file cannot be finished", UINT32_MAX, true, EIO},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszName);
    m_log = WrittenLog{};
    m_log.dwFailFrom = c.dwFailFrom;
    m_log.bCloseFails = c.bCloseFails;
    m_finished.clear();
    Start(FIRST_SECOND, FIRST_SECOND + 2);
    DeliverRequests();
    uint32_t n = 0;
    while (n < 9 && m_manager.FeedMediaData(m_recording.Frame(n), n)) ++n;
    if (c.bCloseFails) {
      EXPECT_EQ(n, 9u);
      m_manager.DownloadNext(CAMERA_ID);
    } else {
      EXPECT_EQ(n, 6u) << "frame 6 ends the second that holds frame 4";
      EXPECT_FALSE(m_manager.FeedMediaData(m_recording.Frame(7), 7));
    }
    EXPECT_FALSE(m_manager.IsDownloading(CAMERA_ID));
    EXPECT_EQ(m_manager.GetWriteFailure(CAMERA_ID), std::optional<int>(c.nError));
    EXPECT_TRUE(m_finished.empty()) << "a failed download is never reported finished";
    EXPECT_GT(m_msCmd.PendingCount(CAMERA_ID), 0u) << "the stream is stopped";
    DeliverRequests();
  }
  // A new task forgets the failure.
  m_log = WrittenLog{};
  Start(FIRST_SECOND, FIRST_SECOND + 2);
  EXPECT_EQ(m_manager.GetWriteFailure(CAMERA_ID), std::nullopt);
}

// Datagrams of the stream before a restart still arrive after it, numbered like the new stream's:
// they are told apart by their record time (within a stream it never goes back) and dropped, never
// written in place of the new stream's frames, and the next restart asks from the right second.
TEST_F(DownloadTaskTest, DatagramsOfTheStreamBeforeARestartAreDropped) {
  const uint32_t dwEnd = FIRST_SECOND + 20;
  Start(FIRST_SECOND, dwEnd);
  DeliverRequests();
  for (uint32_t n = 0; n < 8; ++n) Feed(n, n);
  Feed(9, 9);  // 8 was lost
  m_manager.CheckTask();
  m_manager.CheckTask();  // restart from frame 6's second: seq s of the new stream carries frame 6 + s
  ASSERT_EQ(DeliverRequests().size(), 1u);
  auto feedNew = [&](uint32_t uSeq) {
    EXPECT_TRUE(m_manager.FeedMediaData(m_recording.Frame(6 + uSeq), uSeq));
  };
  auto feedOld = [&](uint32_t uSeq) { return m_manager.FeedMediaData(m_recording.Frame(uSeq), uSeq); };
  feedOld(5);  // waits behind the gap, before the new stream has begun
  feedOld(10);
  for (uint32_t u = 0; u <= 4; ++u) feedNew(u);  // seq 5 is due: the old frame waiting there goes
  EXPECT_FALSE(feedOld(6)) << "older than the frames taken: refused, not acknowledged";
  for (uint32_t u = 5; u <= 9; ++u) feedNew(u);  // seq 10 is due: the old frame waiting there goes
  EXPECT_TRUE(feedOld(15));                      // not older than the frames taken: it waits...
  feedNew(15);                                   // ...and gives way to the new stream's frame of a later time
  for (uint32_t u = 10; u <= 14; ++u) feedNew(u);
  EXPECT_EQ(m_device.stDownloadRecord.GetMaxContinuousAck(), 16u);
  m_manager.CheckTask();
  m_manager.CheckTask();  // stalled again: asked from the second being held, frame 21's
  const std::vector<StartRequest> starts = DeliverRequests();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].dwStart, CRecording::TimeOf(21));
  for (uint32_t u = 0; u < 3; ++u) EXPECT_TRUE(m_manager.FeedMediaData(m_recording.Frame(21 + u), u));
  m_manager.DownloadNext(CAMERA_ID);
  EXPECT_EQ(m_log.frames, Numbers(0, 24));
}

TEST_F(DownloadTaskTest, RestartAfterASilentStartAsksFromThePartStart) {
  Start(FIRST_SECOND, FIRST_SECOND + 20);
  DeliverRequests();
  m_manager.CheckTask();
  const std::vector<StartRequest> starts = DeliverRequests();
  ASSERT_EQ(starts.size(), 1u);
  EXPECT_EQ(starts[0].dwStart, FIRST_SECOND);
}

TEST_F(DownloadTaskTest, PartsAreFetchedInTurnWithProgress) {
  const fs::path folder = fs::path(m_manager.DownloadFolder(m_device));
  fs::create_directories(folder);
  Touch(folder / AviName(FIRST_SECOND + 5, FIRST_SECOND + 9));

  Start(FIRST_SECOND, FIRST_SECOND + 19);
  std::vector<std::pair<uint32_t, uint32_t>> expected = {{FIRST_SECOND, FIRST_SECOND + 4}};
  EXPECT_EQ(m_log.parts, expected);
  EXPECT_EQ(m_manager.GetProgress(CAMERA_ID)->dwTotalSeconds, 5u + 10u);
  for (uint32_t n = 0; n < 7; ++n) Feed(n, n);
  EXPECT_EQ(m_manager.GetProgress(CAMERA_ID)->dwDoneSeconds, 2u);
  m_manager.DownloadNext(CAMERA_ID);
  expected.push_back({FIRST_SECOND + 10, FIRST_SECOND + 19});
  EXPECT_EQ(m_log.parts, expected);
  EXPECT_EQ(m_manager.GetProgress(CAMERA_ID)->dwDoneSeconds, 5u);
  EXPECT_TRUE(m_finished.empty());
  m_manager.DownloadNext(CAMERA_ID);
  EXPECT_FALSE(m_manager.IsDownloading(CAMERA_ID));
  EXPECT_EQ(m_finished.size(), 1u);

  // Everything present now: no task.
  Touch(folder / AviName(FIRST_SECOND, FIRST_SECOND + 19));
  m_device.stDownloadRecord.SetDownloadTime(FIRST_SECOND, FIRST_SECOND + 19);
  EXPECT_FALSE(m_manager.Download(CAMERA_ID));
  EXPECT_EQ(m_manager.GetDownloadCount(), 0u);
}

// The download dialog's checks, in its order.
TEST_F(DownloadTaskTest, RequestsAreCheckedInTheDialogsOrder) {
  const uint32_t dwFirst = FIRST_SECOND, dwLast = FIRST_SECOND + 59;
  EXPECT_EQ(CheckDownloadRequest(m_manager, &m_device, dwFirst, dwLast), EDownloadRefusal::NoRecordingRange);
  m_device.stDownloadRecord.SetRecordTime(dwFirst, dwLast);
  struct Case {
    uint32_t dwFrom, dwTo;
    EDownloadRefusal enExpected;
  };
  const std::vector<Case> cases = {
      {dwFirst, dwLast, EDownloadRefusal::None},
      {dwFirst - 1, dwLast, EDownloadRefusal::StartBeforeRecording},
      {dwFirst, dwLast + 1, EDownloadRefusal::StopAfterRecording},
      {dwFirst - 1, dwLast + 1, EDownloadRefusal::StartBeforeRecording},
      {dwFirst + 10, dwFirst + 9, EDownloadRefusal::StartAfterStop},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CheckDownloadRequest(m_manager, &m_device, c.dwFrom, c.dwTo), c.enExpected) << c.dwFrom;
  EXPECT_EQ(CheckDownloadRequest(m_manager, nullptr, dwFirst, dwLast), EDownloadRefusal::NoCamera);

  const fs::path folder = fs::path(m_manager.DownloadFolder(m_device));
  fs::create_directories(folder);
  Touch(folder / AviName(dwFirst, dwFirst + 29));
  EXPECT_EQ(CheckDownloadRequest(m_manager, &m_device, dwFirst, dwFirst + 29),
            EDownloadRefusal::AlreadyDownloaded);
  EXPECT_EQ(CheckDownloadRequest(m_manager, &m_device, dwFirst, dwLast), EDownloadRefusal::None);

  Start(dwFirst, dwLast);
  EXPECT_EQ(CheckDownloadRequest(m_manager, &m_device, dwFirst, dwLast),
            EDownloadRefusal::AlreadyDownloading);
}

TEST(DownloadSpeed, RateAndTimeLeftFromTwoSamples) {
  CDownloadSpeed speed;
  EXPECT_EQ(speed.SecondsLeft(), -1);
  speed.Sample(1000, {100, 0, 0, 0});
  EXPECT_EQ(speed.KBPerSecond(), 0.0);
  speed.Sample(5000, {100, 20, 0, 2000});
  EXPECT_DOUBLE_EQ(speed.KBPerSecond(), 500.0);
  EXPECT_EQ(speed.SecondsLeft(), 16);  // 80 s of recording at 20 s per 4 s
  EXPECT_EQ((DownloadProgress{100, 20, 0, 0}.Percent()), 20u);
  EXPECT_EQ((DownloadProgress{0, 0, 0, 0}.Percent()), 100u);
}

}  // namespace
