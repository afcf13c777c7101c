// ffprobe reads the files of each codec code: two streams, the code as the video tag, the frame
// count and picture size of the header, and the pictures ffmpeg's decoders find in the chunks. With
// the camera header kept, the decoders skip it as bytes before the first start code.
#include <gtest/gtest.h>

#include "AviTestSupport.h"
#include "ScratchDir.h"
#include "avi/AVIProcess.h"

using namespace avitest;
using namespace mediatest;

namespace {

class CNoEvents : public IAVIEvents {
 public:
  void NeedReCreateFile() override { ADD_FAILURE() << "no new file expected"; }
  void OnError(int) override {}
};

struct ProbeCase {
  const char* pszName;
  const char* pszMedia;
  AVCodecID enCodec;
  int nMode;
  bool bRaw;
  const char* pszTag;
  const char* pszCodecName;
  const char* pszSize;
};

void PrintTo(const ProbeCase& c, std::ostream* os) { *os << c.pszName; }

const ProbeCase kProbeCases[] = {
    {"H264WithHeader", "h264_640x360.h264", AV_CODEC_ID_H264, AVI_MODE_H264, false, "tshd", "h264",
     "640x360"},
    {"H264Raw", "h264_1920x1080.h264", AV_CODEC_ID_H264, AVI_MODE_H264, true, "h264", "h264", "1920x1080"},
    {"Mpeg4WithHeader", "mpeg4_640x480.m4v", AV_CODEC_ID_MPEG4, AVI_MODE_MPEG4, false, "tsxd", "", "640x480"},
    {"Mpeg4Raw", "mpeg4_352x288.m4v", AV_CODEC_ID_MPEG4, AVI_MODE_MPEG4, true, "xvid", "mpeg4", "352x288"},
};

class AviProbeTest : public ::testing::TestWithParam<ProbeCase> {};

TEST_P(AviProbeTest, FfprobeReadsFile) {
  const ProbeCase& c = GetParam();
  CScratchDir dir;
  const std::string szPath = dir.Path("probe.avi");
  const std::vector<TestFrame> frames = VideoStream(c.pszMedia, c.enCodec);
  ASSERT_EQ(frames.size(), 50u);
  {
    CNoEvents events;
    CAVIProcess avi(&events);
    ASSERT_TRUE(avi.Create(szPath, u"/records/cam/140101000000.avi", c.bRaw, c.nMode, -1, -1, -1));
    for (const TestFrame& f : frames)
      ASSERT_TRUE(avi.WriteVideoData(f.bytes.data(), f.bytes.size(), f.usSeq, f.ucSubSeq));
  }
  const std::map<std::string, std::string> probe = ProbeStreams(szPath, "-count_frames");
  EXPECT_EQ(probe.count("video:codec_type") + probe.count("audio:codec_type"), 2u);
  EXPECT_EQ(probe.at("video:codec_tag_string"), c.pszTag);
  EXPECT_EQ(probe.at("video:nb_frames"), "50");
  EXPECT_EQ(probe.at("video:width") + "x" + probe.at("video:height"), c.pszSize);
  // 25 frames/s measured from the frame times.
  EXPECT_EQ(probe.at("video:duration"), "2.000000");
  if (*c.pszCodecName != '\0') {
    EXPECT_EQ(probe.at("video:codec_name"), c.pszCodecName);
    EXPECT_EQ(probe.at("video:nb_read_frames"), "50");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AviProbeTest, ::testing::ValuesIn(kProbeCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.pszName); });

}  // namespace
