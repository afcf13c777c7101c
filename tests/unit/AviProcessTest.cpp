// Frames through the AVI layer: when it asks for a new file (picture size, file size, duration,
// frame rate), which frames it leaves out (bad extension headers, unreadable sizes), the rebuilt
// extension header with the title, and the sound track's declared format.
#include <gtest/gtest.h>

#include <functional>

#include "AviTestSupport.h"
#include "ScratchDir.h"
#include "avi/AVIProcess.h"

using namespace avitest;
using namespace mediatest;

namespace {

class CRecordingEvents : public IAVIEvents {
 public:
  void NeedReCreateFile() override { ++nReCreate; }
  void OnError(int) override {}
  int nReCreate = 0;
};

// The first key frame (with its parameter sets) of a test stream, and a small non-key frame.
std::vector<uint8_t> KeyPicture(const std::string& szMedia) {
  for (const StreamFrame& f : SplitStream(ReadFile(MediaPath(szMedia)), AV_CODEC_ID_H264))
    if (f.bKey) return f.data;
  return {};
}
const std::vector<uint8_t> kSmallPicture = {0, 0, 0, 1, 0x41, 0x9A, 0x02};

struct SplitCase {
  const char* pszName;
  uint32_t dwMaxFileMb;
  uint32_t dwMaxDuration_s;
  // Frames in sending order.
  std::function<std::vector<TestFrame>()> frames;
  int nReCreateAt;  // index of the frame that ends the file, or -1
};

// Groups of nGroup frames at 25 frames/s; key frames from the given stream.
std::vector<TestFrame> Groups(size_t nGroups, uint8_t nGroup,
                              const std::string& szMedia = "h264_320x240.h264", uint16_t usFirstSeq = 1,
                              uint64_t ullStartUs = 0, uint64_t ullIntervalUs = 40000,
                              size_t nPictureBytes = 0) {
  const std::vector<uint8_t> key = KeyPicture(szMedia);
  std::vector<uint8_t> other = kSmallPicture;
  other.resize(std::max(other.size(), nPictureBytes), 0x55);
  std::vector<TestFrame> frames;
  for (size_t g = 0; g < nGroups; ++g)
    for (uint8_t i = 0; i < nGroup; ++i)
      frames.push_back(VideoFrame(i == 0 ? key : other, uint16_t(usFirstSeq + g), i,
                                  ullStartUs + (g * nGroup + i) * ullIntervalUs));
  return frames;
}

std::vector<TestFrame> Concat(std::vector<TestFrame> a, const std::vector<TestFrame>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

const SplitCase kSplitCases[] = {
    {"SameSize", 500, 1800, [] { return Groups(4, 15); }, -1},
    {"SizeChange", 500, 1800,
     [] { return Concat(Groups(2, 15), Groups(2, 15, "h264_640x360.h264", 3, 1200000)); }, 30},
    // Frames of 300 kB: the key frame after the first megabyte ends the file.
    {"SizeLimit", 1, 1800, [] { return Groups(3, 3, "h264_320x240.h264", 1, 0, 40000, 300000); }, 6},
    // Key frames once a second; the one at 3 s is past the limit of 2 s.
    {"Duration", 500, 2, [] { return Groups(5, 25); }, 75},
    // 50 groups at 15 frames/s, then 25 frames/s: the 100th key frame reports the change.
    {"FrameRateChange", 500, 65535,
     [] {
       return Concat(Groups(50, 15, "h264_320x240.h264", 1, 0, 66667),
                     Groups(51, 15, "h264_320x240.h264", 51, 50 * 15 * 66667, 40000));
     },
     99 * 15},
};

void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.pszName; }

class AviSplitTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(AviSplitTest, NewFileAskedAtFrame) {
  const SplitCase& c = GetParam();
  CScratchDir dir;
  CRecordingEvents events;
  CAVIProcess avi(&events);
  avi.SetMaxFileSize(c.dwMaxFileMb);
  avi.SetMaxDuration(c.dwMaxDuration_s);
  ASSERT_TRUE(avi.Create(dir.Path("split.avi"), u"title", false, AVI_MODE_H264, -1, -1, -1));
  const std::vector<TestFrame> frames = c.frames();
  int nReCreateAt = -1;
  for (size_t i = 0; i < frames.size() && nReCreateAt < 0; ++i) {
    const bool bWritten = avi.WriteVideoData(frames[i].bytes.data(), frames[i].bytes.size(), frames[i].usSeq,
                                             frames[i].ucSubSeq);
    if (events.nReCreate > 0) {
      nReCreateAt = int(i);
      EXPECT_FALSE(bWritten) << "the frame that ends the file is not written into it";
    } else {
      EXPECT_TRUE(bWritten) << i;
    }
  }
  EXPECT_EQ(nReCreateAt, c.nReCreateAt);
}

INSTANTIATE_TEST_SUITE_P(Cases, AviSplitTest, ::testing::ValuesIn(kSplitCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.pszName); });

// Frames that are left out: the file goes on with the next frame.
struct BadFrameCase {
  const char* pszName;
  std::vector<uint8_t> bytes;
  uint8_t ucSubSeq;
};

std::vector<uint8_t> WithHeaderLength(std::vector<uint8_t> bytes, uint8_t byLength) {
  bytes[0] = byLength;
  return bytes;
}

TEST(AviProcessTest, BadFramesLeftOut) {
  const TestFrame good = VideoFrame(KeyPicture("h264_320x240.h264"), 1, 0, 0);
  const std::vector<uint8_t> goodBytes = good.bytes;
  const BadFrameCase cases[] = {
      {"HeaderLength9", WithHeaderLength(goodBytes, 9), 1},
      {"HeaderLength0", WithHeaderLength(goodBytes, 0), 1},
      {"HeaderAsLongAsFrame",
       WithHeaderLength(std::vector<uint8_t>(goodBytes.begin(), goodBytes.begin() + 40), 40), 1},
      {"HeaderLongerThanFrame",
       WithHeaderLength(std::vector<uint8_t>(goodBytes.begin(), goodBytes.begin() + 12), 200), 1},
      // A key frame whose picture size cannot be read.
      {"KeyFrameWithoutSps", VideoFrame(kSmallPicture, 1, 0, 40000).bytes, 0},
  };
  for (const BadFrameCase& c : cases) {
    CScratchDir dir;
    const std::string szPath = dir.Path("bad.avi");
    {
      CRecordingEvents events;
      CAVIProcess avi(&events);
      ASSERT_TRUE(avi.Create(szPath, u"", false, AVI_MODE_H264, -1, -1, -1));
      EXPECT_TRUE(avi.WriteVideoData(good.bytes.data(), good.bytes.size(), 1, 0)) << c.pszName;
      EXPECT_FALSE(avi.WriteVideoData(c.bytes.data(), c.bytes.size(), 1, c.ucSubSeq)) << c.pszName;
      const TestFrame next = VideoFrame(kSmallPicture, 1, 1, 40000);
      EXPECT_TRUE(avi.WriteVideoData(next.bytes.data(), next.bytes.size(), 1, 1)) << c.pszName;
      EXPECT_EQ(events.nReCreate, 0) << c.pszName;
    }
    const std::vector<FileChunk> chunks = ReadChunks(ReadFile(szPath));
    ASSERT_EQ(chunks.size(), 2u) << c.pszName;
    EXPECT_EQ(chunks[0].szId, "00db");
    EXPECT_EQ(chunks[1].szId, "00dc");
  }
}

// The header in front of each picture: byte 0 its length, bytes 1-9 copied, byte 10 the title
// field's length, the title as UTF-16LE with a 16-bit zero; the old header's other bytes dropped.
struct TitleCase {
  const char* pszName;
  size_t nTitleChars;
  uint8_t byOldHeader;
  size_t nExpectedHeader;
};

const TitleCase kTitleCases[] = {
    {"Empty", 0, 10, 10},       {"Twenty", 20, 10, 53},     {"OldHeaderLonger", 20, 30, 53},
    {"MaxTitle", 121, 10, 255}, {"TitleCut", 300, 10, 255},
};

void PrintTo(const TitleCase& c, std::ostream* os) { *os << c.pszName; }

class AviTitleTest : public ::testing::TestWithParam<TitleCase> {};

TEST_P(AviTitleTest, RebuiltHeader) {
  const TitleCase& c = GetParam();
  std::u16string szTitle;
  for (size_t i = 0; i < c.nTitleChars; ++i) szTitle += char16_t(0x4E00 + i);  // CJK, both bytes non-zero
  CScratchDir dir;
  CRecordingEvents events;
  const std::string szPath = dir.Path("title.avi");
  const std::vector<uint8_t> picture = KeyPicture("h264_320x240.h264");
  std::vector<uint8_t> frame = ExtensionHeader(0x11223344, 0x55667788, c.byOldHeader);
  frame.insert(frame.end(), picture.begin(), picture.end());
  {
    CAVIProcess avi(&events);
    ASSERT_TRUE(avi.Create(szPath, szTitle, false, AVI_MODE_H264, -1, -1, -1));
    ASSERT_TRUE(avi.WriteVideoData(frame.data(), frame.size(), 7, 0));
  }
  const std::vector<FileChunk> chunks = ReadChunks(ReadFile(szPath));
  ASSERT_EQ(chunks.size(), 1u);
  const std::vector<uint8_t>& data = chunks[0].data;
  ASSERT_EQ(data.size(), c.nExpectedHeader + picture.size());
  EXPECT_EQ(data[0], c.nExpectedHeader);
  EXPECT_TRUE(std::equal(frame.begin() + 1, frame.begin() + 10, data.begin() + 1));
  const size_t nChars = std::min<size_t>(c.nTitleChars, 121);
  if (nChars > 0) {
    EXPECT_EQ(data[10], 2 * nChars + 2);
    for (size_t i = 0; i < nChars; ++i)
      ASSERT_EQ(data[11 + 2 * i] | data[12 + 2 * i] << 8, int(szTitle[i])) << i;
    EXPECT_EQ(data[c.nExpectedHeader - 2], 0);
    EXPECT_EQ(data[c.nExpectedHeader - 1], 0);
  }
  EXPECT_TRUE(std::equal(picture.begin(), picture.end(), data.begin() + long(c.nExpectedHeader)));
}

INSTANTIATE_TEST_SUITE_P(Cases, AviTitleTest, ::testing::ValuesIn(kTitleCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.pszName); });

// Raw: the picture alone, with the code of the stripped stream.
TEST(AviProcessTest, RawFramesCarryPictureOnly) {
  CScratchDir dir;
  CRecordingEvents events;
  const std::string szPath = dir.Path("raw.avi");
  const std::vector<uint8_t> picture = KeyPicture("h264_320x240.h264");
  const TestFrame frame = VideoFrame(picture, 1, 0, 0);
  {
    CAVIProcess avi(&events);
    ASSERT_TRUE(avi.Create(szPath, u"title", true, AVI_MODE_H264, -1, -1, -1));
    ASSERT_TRUE(avi.WriteVideoData(frame.bytes.data(), frame.bytes.size(), 1, 0));
  }
  const std::vector<uint8_t> file = ReadFile(szPath);
  const std::vector<FileChunk> chunks = ReadChunks(file);
  ASSERT_EQ(chunks.size(), 1u);
  EXPECT_EQ(chunks[0].data, picture);
  EXPECT_EQ(std::string(file.begin() + 112, file.begin() + 116), "h264");
  EXPECT_EQ(U32At(file, 64), 320u);
  EXPECT_EQ(U32At(file, 68), 240u);
}

TEST(AviProcessTest, CreateRefusals) {
  CScratchDir dir;
  CRecordingEvents events;
  CAVIProcess avi(&events);
  EXPECT_FALSE(avi.Create("", u"", false, AVI_MODE_H264, -1, -1, -1));
  EXPECT_FALSE(avi.Create(dir.Path("a.avi"), u"", false, 3, -1, -1, -1));
  EXPECT_FALSE(avi.Create(dir.Path("missing/a.avi"), u"", false, AVI_MODE_H264, -1, -1, -1));
  EXPECT_FALSE(avi.IsOpen());
  EXPECT_TRUE(avi.Create(dir.Path("a.avi"), u"", false, AVI_MODE_MPEG4, -1, -1, -1));
  EXPECT_FALSE(avi.Create(dir.Path("b.avi"), u"", false, AVI_MODE_H264, -1, -1, -1));
  EXPECT_TRUE(avi.IsOpen());
}

}  // namespace
