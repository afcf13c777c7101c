// Export of downloaded AVI files into one MP4: the pictures are the source stream's (framemd5 of
// the decoded frames), each frame keeps its own time so a gap between files stays a gap, the sound
// is AAC with the tone's pitch, and inputs that are missing, foreign or empty are refused.
#include <gtest/gtest.h>

#include <filesystem>

#include "AviTestSupport.h"
#include "FileSizeLimit.h"
#include "ScratchDir.h"
#include "avi/AviExport.h"
#include "record/DownloadRecordAVI.h"

using namespace avitest;
using namespace mediatest;

namespace {

constexpr uint64_t kSecondUs = 1000000;

// One downloaded file of the 2 s 320x240 stream with the tone from a start time, renamed by its writer.
std::string DownloadedFile(const std::string& szDir, uint64_t ullStartUs, bool bSound = true) {
  const std::vector<TestFrame> video = VideoStream("h264_320x240.h264", AV_CODEC_ID_H264, ullStartUs);
  const std::vector<TestFrame> sound = bSound ? ToneFrames(ullStartUs) : std::vector<TestFrame>{};
  CDownloadRecordAVI record(kRecordTime2014, kRecordTime2014 + 3600, szDir);
  for (size_t v = 0, s = 0; v < video.size() || s < sound.size();) {
    const bool bVideo = s >= sound.size() || (v < video.size() && v * 40000 <= s * 64000);
    record.FeedMediaData((bVideo ? video[v++] : sound[s++]).Frame());
  }
  return szDir;
}

// The md5 column of ffmpeg's framemd5 of the decoded video.
std::vector<std::string> DecodedMd5s(const std::string& szInput) {
  const std::vector<uint8_t> out = RunCommand("ffmpeg -v error -i '" + szInput +
                                              "' -map 0:v -fps_mode passthrough -f framemd5 - 2>/dev/null");
  std::vector<std::string> md5s;
  std::istringstream lines(std::string(out.begin(), out.end()));
  for (std::string szLine; std::getline(lines, szLine);) {
    if (szLine.empty() || szLine[0] == '#') continue;
    md5s.push_back(szLine.substr(szLine.rfind(',') + 1));
  }
  return md5s;
}

std::vector<double> VideoPacketTimes(const std::string& szPath) {
  const std::vector<uint8_t> out = RunCommand(
      "ffprobe -v error -select_streams v:0 -show_entries packet=pts_time "
      "-of csv=p=0 '" +
      szPath + "' 2>/dev/null");
  std::vector<double> times;
  std::istringstream lines(std::string(out.begin(), out.end()));
  for (std::string szLine; std::getline(lines, szLine);)
    if (!szLine.empty()) times.push_back(std::stod(szLine));
  std::sort(times.begin(), times.end());
  return times;
}

TEST(AviExportTest, TwoFilesWithGapBecomeOneMp4) {
  CScratchDir dir;
  const std::string szDir = dir.Path("cam/");
  DownloadedFile(szDir, 0);
  DownloadedFile(szDir, 5 * kSecondUs);
  std::vector<std::string> inputs;
  for (const std::string& szName : FileNames(szDir)) inputs.push_back(szDir + szName);
  ASSERT_EQ(inputs.size(), 2u);
  std::reverse(inputs.begin(), inputs.end());  // put back in time order by the export
  const std::string szOut = dir.Path("out.mp4");
  const ExportReport report = ExportAviToMp4(inputs, szOut);
  ASSERT_EQ(report.enResult, ExportResult::Ok) << report.szMessage;
  EXPECT_EQ(report.dwVideoFrames, 100u);
  EXPECT_EQ(report.llDurationUs, int64_t(5 * kSecondUs + 49 * 40000));

  const std::map<std::string, std::string> probe = ProbeStreams(szOut, "-count_frames");
  EXPECT_EQ(probe.at("video:codec_name"), "h264");
  EXPECT_EQ(probe.at("video:width") + "x" + probe.at("video:height"), "320x240");
  EXPECT_EQ(probe.at("video:nb_frames"), "100");
  EXPECT_EQ(probe.at("video:nb_read_frames"), "100");
  EXPECT_EQ(probe.at("audio:codec_name"), "aac");
  EXPECT_EQ(probe.at("audio:sample_rate"), "16000");
  EXPECT_EQ(probe.at("audio:channels"), "1");

  // The decoded pictures are the source stream's, twice.
  const std::vector<std::string> source = DecodedMd5s(MediaPath("h264_320x240.h264"));
  ASSERT_EQ(source.size(), 50u);
  std::vector<std::string> expected = source;
  expected.insert(expected.end(), source.begin(), source.end());
  EXPECT_EQ(DecodedMd5s(szOut), expected);

  // Frame times: 40 ms apart inside a file, the second file 5 s after the first.
  const std::vector<double> times = VideoPacketTimes(szOut);
  ASSERT_EQ(times.size(), 100u);
  EXPECT_NEAR(times[49] - times[0], 1.96, 0.001);
  EXPECT_NEAR(times[50] - times[0], 5.0, 0.001);
  EXPECT_NEAR(times[99] - times[50], 1.96, 0.001);

  // The sound: the tone at its pitch, from the first file's start and from the second's, silence
  // between them when the decoder follows the timestamps.
  const std::vector<int16_t> pcm = AudioTest::FfmpegDecode(
      "-i '" + szOut + "' -vn -af aresample=async=1:first_pts=0", 16000, dir.Path("pcm.raw"));
  EXPECT_NEAR(double(pcm.size()) / 16000, 8.0, 0.15);  // 3 s, a 2 s gap, 3 s
  const std::vector<int16_t> first(pcm.begin(), pcm.begin() + 3 * 16000);
  const std::vector<int16_t> second(pcm.begin() + 5 * 16000, pcm.begin() + 8 * 16000 - 800);
  EXPECT_TONE_1000HZ(first, 16000);
  EXPECT_TONE_1000HZ(second, 16000);
  const std::vector<int16_t> gap(pcm.begin() + 3 * 16000 + 800, pcm.begin() + 5 * 16000 - 800);
  EXPECT_LT(AudioTest::Rms(gap), 50.0);
}

// A file that was never closed (zero counts, no index, movi size 4) still exports all its frames.
TEST(AviExportTest, UnclosedFileExported) {
  CScratchDir dir;
  const std::string szDir = dir.Path("cam/");
  DownloadedFile(szDir, 0, /*bSound=*/false);
  const std::string szPath = szDir + FileNames(szDir).at(0);
  std::vector<uint8_t> file = ReadFile(szPath);
  const size_t nMoviEnd = 322 + U32At(file, 318);
  file.resize(nMoviEnd);
  for (size_t nOffset : {4u, 48u, 140u}) std::fill_n(file.begin() + long(nOffset), 4, 0);
  file[318] = 4, file[319] = file[320] = file[321] = 0;
  AudioTest::WriteFile(szPath, file);
  const ExportReport report = ExportAviToMp4({szPath}, dir.Path("out.mp4"));
  ASSERT_EQ(report.enResult, ExportResult::Ok) << report.szMessage;
  EXPECT_EQ(report.dwVideoFrames, 50u);
  EXPECT_EQ(DecodedMd5s(dir.Path("out.mp4")), DecodedMd5s(MediaPath("h264_320x240.h264")));
}

// MPEG-4 part 2: the video object layer headers of the first key frame become the decoder
// configuration; the pictures are the source's.
TEST(AviExportTest, Mpeg4FileExported) {
  CScratchDir dir;
  const std::string szDir = dir.Path("cam/");
  {
    CDownloadRecordAVI record(kRecordTime2014, kRecordTime2014 + 10, szDir);
    for (const TestFrame& f : VideoStream("mpeg4_640x480.m4v", AV_CODEC_ID_MPEG4))
      record.FeedMediaData(f.Frame());
  }
  const std::string szOut = dir.Path("out.mp4");
  const ExportReport report = ExportAviToMp4({szDir + FileNames(szDir).at(0)}, szOut);
  ASSERT_EQ(report.enResult, ExportResult::Ok) << report.szMessage;
  const std::map<std::string, std::string> probe = ProbeStreams(szOut);
  EXPECT_EQ(probe.at("video:codec_name"), "mpeg4");
  EXPECT_EQ(probe.at("video:width") + "x" + probe.at("video:height"), "640x480");
  EXPECT_EQ(probe.at("video:nb_frames"), "50");
  EXPECT_EQ(DecodedMd5s(szOut), DecodedMd5s(MediaPath("mpeg4_640x480.m4v")));
}

TEST(AviExportTest, Refusals) {
  CScratchDir dir;
  const std::string szDir = dir.Path("cam/");
  DownloadedFile(szDir, 0);
  const std::string szGood = szDir + FileNames(szDir).at(0);
  const std::string szSoundOnly = dir.Path("sound/");
  {
    CDownloadRecordAVI record(kRecordTime2014, kRecordTime2014 + 10, szSoundOnly);
    for (const TestFrame& f : ToneFrames()) record.FeedMediaData(f.Frame());
  }
  struct Case {
    const char* pszName;
    std::vector<std::string> inputs;
    ExportResult enResult;
  } cases[] = {
      {"Missing", {szGood, dir.Path("missing.avi")}, ExportResult::MissingFile},
      {"NotAvi", {MediaPath("tone_16k_stereo.wav")}, ExportResult::NotOurs},
      {"OtherAvi", {MediaPath("h264_320x240.h264")}, ExportResult::NotOurs},
      {"Empty", {}, ExportResult::Nothing},
      {"SoundOnly", {szSoundOnly + FileNames(szSoundOnly).at(0)}, ExportResult::Nothing},
      {"OutputFolderMissing", {szGood}, ExportResult::WriteFailed},
  };
  for (const Case& c : cases) {
    const std::string szOut =
        c.enResult == ExportResult::WriteFailed ? dir.Path("no/out.mp4") : dir.Path("out.mp4");
    const ExportReport report = ExportAviToMp4(c.inputs, szOut);
    EXPECT_EQ(report.enResult, c.enResult) << c.pszName << ": " << report.szMessage;
    EXPECT_FALSE(report.szMessage.empty()) << c.pszName;
  }
}

// A failed export leaves no file behind, neither a partial MP4 nor its temporary, and keeps an
// existing file of that name; an output that is one of the inputs is refused before it is touched.
TEST(AviExportTest, AFailedExportLeavesNothingBehind) {
  CScratchDir dir;
  const std::string szDir = dir.Path("cam/");
  DownloadedFile(szDir, 0);
  const std::string szInput = szDir + FileNames(szDir).at(0);
  const std::string szOut = dir.Path("out/film.mp4");
  std::filesystem::create_directories(dir.Path("out"));
  std::ofstream(szOut) << "an older film";
  {
    CFileSizeLimit limit(20000);  // the disk fills during the export
    ASSERT_TRUE(limit.IsSet());
    const ExportReport report = ExportAviToMp4({szInput}, szOut);
    EXPECT_EQ(report.enResult, ExportResult::WriteFailed) << report.szMessage;
  }
  EXPECT_EQ(FileNames(dir.Path("out")), std::vector<std::string>{"film.mp4"});
  EXPECT_EQ(ReadFile(szOut).size(), std::string("an older film").size());

  const uintmax_t nInputBytes = std::filesystem::file_size(szInput);
  const ExportReport report = ExportAviToMp4({szInput}, szDir + "./" + FileNames(szDir).at(0));
  EXPECT_EQ(report.enResult, ExportResult::NotOurs) << report.szMessage;
  EXPECT_EQ(std::filesystem::file_size(szInput), nInputBytes);
}

// An AVI file of another program (ffmpeg's) is refused.
TEST(AviExportTest, ForeignAviRefused) {
  CScratchDir dir;
  const std::string szForeign = dir.Path("foreign.avi");
  ASSERT_TRUE(AudioTest::Shell("ffmpeg -v error -i '" + MediaPath("h264_320x240.h264") + "' -c copy '" +
                               szForeign + "'"));
  const ExportReport report = ExportAviToMp4({szForeign}, dir.Path("out.mp4"));
  EXPECT_EQ(report.enResult, ExportResult::NotOurs);
}

}  // namespace
