// The download task's files: start-time name while written, first-last name when closed (an
// existing file of that name replaced), the range check, the folder made with its parents, a new
// file at a picture-size change that begins with the key frame, the codec of the file following the
// frames, and the sound track's declared format and speed against ffmpeg.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "AviTestSupport.h"
#include "FileSizeLimit.h"
#include "LogCapture.h"
#include "ScratchDir.h"
#include "record/DownloadRecordAVI.h"
#include "record/RecordTimeMap.h"

using namespace avitest;
using namespace mediatest;

namespace {

constexpr uint64_t kSecondUs = 1000000;

void FeedAll(CDownloadRecordAVI& record, const std::vector<TestFrame>& frames) {
  for (const TestFrame& frame : frames) record.FeedMediaData(frame.Frame());
}

// Video and sound merged by time, as a camera sends them.
std::vector<TestFrame> Interleave(const std::vector<TestFrame>& video, const std::vector<TestFrame>& sound) {
  std::vector<TestFrame> out;
  size_t v = 0, s = 0;
  while (v < video.size() || s < sound.size()) {
    const bool bVideo = s >= sound.size() || (v < video.size() && v * 40000 <= s * 64000);
    out.push_back(bVideo ? video[v++] : sound[s++]);
  }
  return out;
}

TEST(DownloadRecordAviTest, FileNamedFromFirstFrameToLastVideoFrame) {
  CScratchDir dir;
  const std::string szDir = dir.Path("cam/");
  const TestFrame first = VideoStream("h264_320x240.h264", AV_CODEC_ID_H264, 5 * kSecondUs)[0];
  TestFrame last = VideoStream("h264_320x240.h264", AV_CODEC_ID_H264, (3600 - 2) * kSecondUs)[1];
  TestFrame sound = ToneFrames((3600 - 1) * kSecondUs)[0];  // after the last video frame
  {
    CDownloadRecordAVI record(kRecordTime2014, kRecordTime2014 + 7200, szDir);
    EXPECT_EQ(record.GetEndTime(), kRecordTime2014 + 7200);
    ASSERT_TRUE(record.FeedMediaData(first.Frame()));
    EXPECT_EQ(FileNames(szDir), std::vector<std::string>{"140101000005.avi"});
    ASSERT_TRUE(record.FeedMediaData(last.Frame()));
    ASSERT_TRUE(record.FeedMediaData(sound.Frame()));
  }
  EXPECT_EQ(FileNames(szDir), std::vector<std::string>{"140101000005-140101005958.avi"});
}

// The title in each picture's header names the file only: a shared file tells nothing of the
// folders of the computer that downloaded it.
TEST(DownloadRecordAviTest, PictureHeadersNameTheFileOnly) {
  CScratchDir dir;
  const std::string szDir = dir.Path("home of someone/cam/");
  {
    CDownloadRecordAVI record(kRecordTime2014, kRecordTime2014 + 10, szDir);
    FeedAll(record, VideoStream("h264_320x240.h264", AV_CODEC_ID_H264));
  }
  const std::vector<FileChunk> chunks = ReadChunks(ReadFile(szDir + FileNames(szDir).at(0)));
  ASSERT_FALSE(chunks.empty());
  const std::vector<uint8_t>& header = chunks[0].data;
  std::string szTitle;
  for (size_t i = 11; i + 1 < header[0] && header[i] != 0; i += 2) szTitle += char(header[i]);
  EXPECT_EQ(szTitle, "140101000000.avi");
}

TEST(DownloadRecordAviTest, ExistingDestinationReplaced) {
  CScratchDir dir;
  const std::string szDir = dir.Path("");
  std::ofstream(szDir + "140101000000-140101000001.avi") << "an older file";
  {
    CDownloadRecordAVI record(kRecordTime2014, kRecordTime2014 + 10, szDir);
    FeedAll(record, VideoStream("h264_320x240.h264", AV_CODEC_ID_H264));
  }
  EXPECT_EQ(FileNames(szDir), std::vector<std::string>{"140101000000-140101000001.avi"});
  const std::vector<uint8_t> file = ReadFile(szDir + "140101000000-140101000001.avi");
  ASSERT_GE(file.size(), 326u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
  EXPECT_EQ(U32At(file, 48), 50u);  // all frames of the 2 s stream
}

TEST(DownloadRecordAviTest, FramesOutsideRangeRefused) {
  CLogCapture log(2);
  CScratchDir dir;
  const std::string szDir = dir.Path("cam/");
  CDownloadRecordAVI record(kRecordTime2014 + 10, kRecordTime2014 + 20, szDir);
  struct Case {
    uint64_t ullTimeUs;
    bool bInside;
    bool bOpenAfter;
  } cases[] = {{9 * kSecondUs, false, false},
               {21 * kSecondUs, false, false},
               {10 * kSecondUs, true, true},
               {20 * kSecondUs, true, true},
               {21 * kSecondUs, false, true}};
  for (const Case& c : cases) {
    const TestFrame frame = VideoStream("h264_320x240.h264", AV_CODEC_ID_H264, c.ullTimeUs)[0];
    EXPECT_EQ(record.FeedMediaData(frame.Frame()), c.bInside) << c.ullTimeUs;
    EXPECT_EQ(record.IsFileOpen(), c.bOpenAfter) << c.ullTimeUs;
    EXPECT_EQ(std::filesystem::exists(szDir), c.bOpenAfter) << c.ullTimeUs;
  }
  EXPECT_TRUE(
      log.Contains("CDownloadRecordAVI::FeedMediaData end } error time m_dwStartTimeSec:1388534410, "
                   "m_dwEndTimeSec:1388534420, mediatime:1388534409"));
}

TEST(DownloadRecordAviTest, FolderMadeWithParents) {
  CScratchDir dir;
  const mode_t oldMask = umask(022);
  const std::string szDir = dir.Path("records/Front door/");
  {
    CDownloadRecordAVI record(kRecordTime2014, kRecordTime2014 + 10, szDir);
    EXPECT_TRUE(record.FeedMediaData(ToneFrames()[0].Frame()));
  }
  umask(oldMask);
  for (const std::string& szPath : {dir.Path("records").string(), szDir}) {
    struct stat info {};
    ASSERT_EQ(stat(szPath.c_str(), &info), 0) << szPath;
    EXPECT_EQ(info.st_mode & 0777, 0700u) << szPath;  // the user's recordings are the user's alone
  }
  EXPECT_EQ(FileNames(szDir), std::vector<std::string>{"140101000000-140101000000.avi"});
}

// A sound frame opens the file; the size stays -1 until a key frame gives it.
TEST(DownloadRecordAviTest, SoundFirstLeavesSizeUnknown) {
  CScratchDir dir;
  const std::string szDir = dir.Path("");
  {
    CDownloadRecordAVI record(kRecordTime2014, kRecordTime2014 + 10, szDir);
    FeedAll(record, ToneFrames());
  }
  const std::vector<std::string> names = FileNames(szDir);
  ASSERT_EQ(names.size(), 1u);
  const std::vector<uint8_t> file = ReadFile(szDir + names[0]);
  EXPECT_EQ(U32At(file, 64), 0xFFFFFFFFu);
  EXPECT_EQ(U32At(file, 68), 0xFFFFFFFFu);
  EXPECT_EQ(U32At(file, 48), 0u);
  EXPECT_GT(ReadChunks(file).size(), 40u);
}

// When the picture size changes, the file closes and the key frame with the new size begins the
// next file, so that its group of pictures stays decodable.
TEST(DownloadRecordAviTest, SizeChangeStartsNewFileWithKeyFrame) {
  CScratchDir dir;
  const std::string szDir = dir.Path("");
  const std::vector<TestFrame> small = VideoStream("h264_320x240.h264", AV_CODEC_ID_H264);
  const std::vector<TestFrame> large = VideoStream("h264_640x360.h264", AV_CODEC_ID_H264, 3 * kSecondUs, 102);
  {
    CDownloadRecordAVI record(kRecordTime2014, kRecordTime2014 + 10, szDir);
    FeedAll(record, small);
    FeedAll(record, large);
  }
  EXPECT_EQ(FileNames(szDir),
            (std::vector<std::string>{"140101000000-140101000001.avi", "140101000003-140101000004.avi"}));
  struct Expected {
    const char* pszName;
    uint32_t dwWidth, dwHeight;
  } expected[] = {{"140101000000-140101000001.avi", 320, 240}, {"140101000003-140101000004.avi", 640, 360}};
  for (const Expected& e : expected) {
    const std::string szPath = szDir + e.pszName;
    const std::map<std::string, std::string> probe = ProbeStreams(szPath, "-count_frames");
    EXPECT_EQ(probe.at("video:width"), std::to_string(e.dwWidth)) << e.pszName;
    EXPECT_EQ(probe.at("video:height"), std::to_string(e.dwHeight)) << e.pszName;
    EXPECT_EQ(probe.at("video:nb_frames"), "50") << e.pszName;
    EXPECT_EQ(probe.at("video:nb_read_frames"), "50") << e.pszName;
    EXPECT_EQ(ReadChunks(ReadFile(szPath)).at(0).szId, "00db") << e.pszName;
  }
}

// MPEG-4 frames give an MPEG-4 file with the size of their video object layer; a file opened by
// sound for another codec is closed first.
TEST(DownloadRecordAviTest, Mpeg4FramesGetMpeg4File) {
  CScratchDir dir;
  const std::string szDir = dir.Path("");
  {
    CDownloadRecordAVI record(kRecordTime2014, kRecordTime2014 + 10, szDir);
    FeedAll(record, ToneFrames(0));
    FeedAll(record, VideoStream("mpeg4_352x288.m4v", AV_CODEC_ID_MPEG4, 4 * kSecondUs));
  }
  EXPECT_EQ(FileNames(szDir),
            (std::vector<std::string>{"140101000000-140101000000.avi", "140101000004-140101000005.avi"}));
  const std::vector<uint8_t> file = ReadFile(szDir + "140101000004-140101000005.avi");
  EXPECT_EQ(std::string(file.begin() + 112, file.begin() + 116), "tsxd");
  EXPECT_EQ(U32At(file, 64), 352u);
  EXPECT_EQ(U32At(file, 68), 288u);
  EXPECT_EQ(U32At(file, 48), 50u);
}

// The disk fills during the fourth second: the file keeps the three whole seconds before, named by
// its last frame, readable to the end; nothing more is taken, and the folder then asks for exactly
// the fourth second.
TEST(DownloadRecordAviTest, AFullDiskLeavesTheWholeSecondsWrittenUnderTheirName) {
  CScratchDir dir;
  const std::string szDir = dir.Path("cam/");
  std::vector<TestFrame> frames = VideoStream("h264_320x240.h264", AV_CODEC_ID_H264);
  const std::vector<TestFrame> later = VideoStream("h264_320x240.h264", AV_CODEC_ID_H264, 2 * kSecondUs, 150);
  frames.insert(frames.end(), later.begin(), later.end());
  CDownloadRecordAVI record(kRecordTime2014, kRecordTime2014 + 3, szDir);
  std::optional<CFileSizeLimit> limit;
  uint32_t dwSecond = kRecordTime2014;
  size_t nTaken = 0;
  for (const TestFrame& frame : frames) {
    if (frame.dwRecordTime != dwSecond) {
      record.SetMark();  // the task marks each whole second
      dwSecond = frame.dwRecordTime;
    }
    if (!record.FeedMediaData(frame.Frame())) break;
    ++nTaken;
    if (dwSecond == kRecordTime2014 + 3 && !limit) {  // the disk fills after the fourth second's first frame
      limit.emplace(std::filesystem::file_size(szDir + "140101000000.avi") + 100);
      ASSERT_TRUE(limit->IsSet());
    }
  }
  EXPECT_EQ(nTaken, 76u);  // a frame of the fourth second went in before the disk was full
  EXPECT_EQ(record.WriteError(), EFBIG);
  EXPECT_FALSE(record.FeedMediaData(frames.back().Frame()));
  limit.reset();
  EXPECT_EQ(FileNames(szDir), std::vector<std::string>{"140101000000-140101000002.avi"});
  const std::map<std::string, std::string> probe =
      ProbeStreams(szDir + "140101000000-140101000002.avi", "-count_frames");
  EXPECT_EQ(probe.at("video:nb_frames"), "75");
  EXPECT_EQ(probe.at("video:nb_read_frames"), "75");
  EXPECT_EQ(CalcNeedTime(CalcHaveTime(szDir), kRecordTime2014, kRecordTime2014 + 10),
            (TimeMap{{kRecordTime2014 + 3, kRecordTime2014 + 10}}));
}

// A folder that cannot be made stops the writer with the reason; no file is named.
TEST(DownloadRecordAviTest, AFolderThatCannotBeMadeStopsTheWriter) {
  CScratchDir dir;
  std::ofstream(dir.Path("plain-file")) << "in the way";
  CDownloadRecordAVI record(kRecordTime2014, kRecordTime2014 + 10, dir.Path("plain-file/cam/"));
  EXPECT_FALSE(record.FeedMediaData(VideoStream("h264_320x240.h264", AV_CODEC_ID_H264)[0].Frame()));
  EXPECT_EQ(record.WriteError(), ENOTDIR);
}

TEST(DownloadRecordAviTest, VideoWithoutExtensionHeaderLogged) {
  CLogCapture log(1);
  CScratchDir dir;
  CDownloadRecordAVI record(kRecordTime2014, kRecordTime2014 + 10, dir.Path(""));
  TestFrame frame = VideoStream("mpeg4_352x288.m4v", AV_CODEC_ID_MPEG4)[0];
  frame.bExtension = false;
  EXPECT_FALSE(record.FeedMediaData(frame.Frame()));
  EXPECT_TRUE(log.Contains("CDownloadRecordAVI::WriteVideoData: end } no extension header, kind:3"));
}

// The decoder gives one channel at the stream's rate; the file declares that, so the tone keeps
// its pitch and the track its length.
TEST(DownloadRecordAviTest, SoundTrackPlaysAtItsOwnPitchAndSpeed) {
  CScratchDir dir;
  const std::string szDir = dir.Path("");
  {
    CDownloadRecordAVI record(kRecordTime2014, kRecordTime2014 + 10, szDir);
    FeedAll(record, Interleave(VideoStream("h264_320x240.h264", AV_CODEC_ID_H264), ToneFrames()));
  }
  const std::vector<std::string> names = FileNames(szDir);
  ASSERT_EQ(names.size(), 1u);
  const std::string szPath = szDir + names[0];
  const std::map<std::string, std::string> probe = ProbeStreams(szPath);
  EXPECT_EQ(probe.at("audio:codec_name"), "pcm_s16le");
  EXPECT_EQ(probe.at("audio:sample_rate"), "16000");
  EXPECT_EQ(probe.at("audio:channels"), "1");
  // The declared length in sample frames: the track's duration.
  EXPECT_NEAR(std::stod(probe.at("audio:nb_frames")) / 16000, 3.0, 0.1);
  const std::vector<int16_t> pcm =
      AudioTest::FfmpegDecode("-i '" + szPath + "' -vn", 16000, dir.Path("tone.raw"));
  EXPECT_NEAR(double(pcm.size()) / 16000, 3.0, 0.1);
  EXPECT_TONE_1000HZ(pcm, 16000);
}

}  // namespace
