// The AVI file written by AVIWriter, byte for byte: the fixed header with its sizes and counts,
// the chunks with their pad bytes, the index with its offsets, and the header as it stands before
// the file is closed.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>
#include <vector>

#include "AviTestSupport.h"
#include "FileSizeLimit.h"
#include "MediaTestSupport.h"
#include "ScratchDir.h"
#include "VideoTestSupport.h"
#include "avi/AVIWriter.h"

using namespace mediatest;
using avitest::FileChunk;
using avitest::ReadChunks;
using avitest::U32At;

namespace {

// Builds the expected bytes field by field.
class CExpected {
 public:
  void Code(const char* psz) { bytes.insert(bytes.end(), psz, psz + 4); }
  void U32(uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes.push_back(uint8_t(v >> (8 * i)));
  }
  void U16(uint16_t v) {
    bytes.push_back(uint8_t(v));
    bytes.push_back(uint8_t(v >> 8));
  }
  void Raw(const std::string& s) { bytes.insert(bytes.end(), s.begin(), s.end()); }
  std::vector<uint8_t> bytes;
};

struct Chunk {
  enum Kind { KEY, VIDEO, AUDIO } enKind;
  std::string szHeader;  // video only: written in front of the data
  std::string szData;
};

struct LayoutCase {
  const char* pszName;
  int nCodecType;
  int nWidth, nHeight;
  float fFps;          // given to the writer
  uint32_t dwFrameUs;  // expected microseconds per frame
  uint32_t dwRate;     // expected video rate at scale 100
  int nChannels, nSampleRate;
  std::vector<Chunk> chunks;
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.pszName; }

std::vector<uint8_t> ExpectedFile(const LayoutCase& c, const char* pszCode) {
  uint32_t dwFrames = 0, dwAudioBytes = 0;
  for (const Chunk& chunk : c.chunks) {
    if (chunk.enKind == Chunk::AUDIO)
      dwAudioBytes += uint32_t(chunk.szData.size());
    else
      ++dwFrames;
  }
  // The chunks with their pad bytes, and the index.
  CExpected movi, index;
  uint32_t dwOffset = 4, dwPrevSize = 0;
  bool bFirst = true;
  for (const Chunk& chunk : c.chunks) {
    if (movi.bytes.size() % 2 != 0) movi.bytes.push_back(0);
    const char* pszId = chunk.enKind == Chunk::KEY ? "00db" : chunk.enKind == Chunk::VIDEO ? "00dc" : "01wb";
    const uint32_t dwSize = uint32_t(chunk.szHeader.size() + chunk.szData.size());
    movi.Code(pszId);
    movi.U32(dwSize);
    movi.Raw(chunk.szHeader + chunk.szData);
    if (!bFirst) dwOffset += dwPrevSize + 8 + dwPrevSize % 2;
    index.Code(pszId);
    index.U32(chunk.enKind == Chunk::VIDEO ? 0 : 0x10);
    index.U32(dwOffset);
    index.U32(dwSize);
    dwPrevSize = dwSize;
    bFirst = false;
  }
  const uint32_t dwPicture = uint32_t(c.nWidth * c.nHeight * 3);
  const uint32_t dwMovi = uint32_t(movi.bytes.size());
  const uint32_t dwFileSize = 326 + dwMovi + dwMovi % 2 + 8 + uint32_t(index.bytes.size());
  CExpected e;
  e.Code("RIFF"), e.U32(dwFileSize - 8), e.Code("AVI ");
  e.Code("LIST"), e.U32(294), e.Code("hdrl");
  e.Code("avih"), e.U32(56), e.U32(c.dwFrameUs), e.U32(0), e.U32(0), e.U32(0x810), e.U32(dwFrames), e.U32(0),
      e.U32(2), e.U32(dwPicture), e.U32(uint32_t(c.nWidth)), e.U32(uint32_t(c.nHeight));
  for (int i = 0; i < 4; ++i) e.U32(0);
  e.Code("LIST"), e.U32(116), e.Code("strl");
  e.Code("strh"), e.U32(56), e.Code("vids"), e.Code(pszCode), e.U32(0), e.U16(0), e.U16(0), e.U32(0),
      e.U32(100), e.U32(c.dwRate), e.U32(0), e.U32(dwFrames), e.U32(dwPicture), e.U32(0), e.U32(0);
  e.U16(0), e.U16(0), e.U16(uint16_t(c.nWidth)), e.U16(uint16_t(c.nHeight));
  e.Code("strf"), e.U32(40), e.U32(40), e.U32(uint32_t(c.nWidth)), e.U32(uint32_t(c.nHeight)), e.U16(1),
      e.U16(24), e.Code(pszCode), e.U32(dwPicture);
  for (int i = 0; i < 4; ++i) e.U32(0);
  EXPECT_EQ(e.bytes.size(), 212u);
  const uint32_t dwAlign = uint32_t(c.nChannels * 2);
  e.Code("LIST"), e.U32(94), e.Code("strl");
  e.Code("strh"), e.U32(56), e.Code("auds"), e.U32(0), e.U32(0), e.U16(0), e.U16(0), e.U32(0), e.U32(dwAlign),
      e.U32(dwAlign * uint32_t(c.nSampleRate)), e.U32(0), e.U32(dwAudioBytes / dwAlign), e.U32(0), e.U32(0),
      e.U32(dwAlign);
  for (int i = 0; i < 4; ++i) e.U16(0);
  e.Code("strf"), e.U32(18), e.U16(1), e.U16(uint16_t(c.nChannels)), e.U32(uint32_t(c.nSampleRate)),
      e.U32(uint32_t(c.nSampleRate) * dwAlign), e.U16(uint16_t(dwAlign)), e.U16(16), e.U16(0);
  EXPECT_EQ(e.bytes.size(), 314u);
  e.Code("LIST"), e.U32(dwMovi + 4), e.Code("movi");
  e.bytes.insert(e.bytes.end(), movi.bytes.begin(), movi.bytes.end());
  if (dwMovi % 2 != 0) e.bytes.push_back(0);
  e.Code("idx1"), e.U32(uint32_t(index.bytes.size()));
  e.bytes.insert(e.bytes.end(), index.bytes.begin(), index.bytes.end());
  return e.bytes;
}

void Write(AVIWriter& writer, const Chunk& chunk) {
  const auto* pHeader = reinterpret_cast<const uint8_t*>(chunk.szHeader.data());
  const auto* pData = reinterpret_cast<const uint8_t*>(chunk.szData.data());
  if (chunk.enKind == Chunk::AUDIO)
    ASSERT_TRUE(writer.WriteAudioChunk(pData, chunk.szData.size()));
  else if (chunk.szHeader.empty())
    ASSERT_TRUE(writer.WriteVideoFrame(pData, chunk.szData.size(), chunk.enKind == Chunk::KEY));
  else
    ASSERT_TRUE(writer.WriteVideoFrame(pHeader, chunk.szHeader.size(), pData, chunk.szData.size(),
                                       chunk.enKind == Chunk::KEY));
}

// Index of the first differing byte, or -1.
long FirstDifference(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    if (a[i] != b[i]) return long(i);
  return a.size() == b.size() ? -1 : long(std::min(a.size(), b.size()));
}

const LayoutCase kLayoutCases[] = {
    // Odd chunk sizes: pad bytes before the next chunk and after the last, offsets counting them.
    {"MixedOddSizes",
     AVI_CODEC_TSHD,
     320,
     240,
     25.0f,
     40000,
     2500,
     1,
     16000,
     {{Chunk::KEY, "ABC", "defg"},
      {Chunk::AUDIO, "", "wxyz"},
      {Chunk::VIDEO, "", "pq"},
      {Chunk::VIDEO, "", "r"}}},
    // No frame rate measured: 15 frames per second; size not known: -1.
    {"NothingKnown", AVI_CODEC_H264, -1, -1, 0.0f, 66666, 1500, 2, 16000, {}},
    {"SoundOnly",
     AVI_CODEC_TSXD,
     -1,
     -1,
     -1.0f,
     66666,
     1500,
     1,
     8000,
     {{Chunk::AUDIO, "", "abc"}, {Chunk::AUDIO, "", "def"}}},
    {"StereoSound",
     AVI_CODEC_TSHD,
     640,
     360,
     25.0f,
     40000,
     2500,
     2,
     16000,
     {{Chunk::AUDIO, "", "abcdefgh"}, {Chunk::KEY, "", "k"}, {Chunk::AUDIO, "", "abcd"}}},
    {"FractionalRate",
     AVI_CODEC_XVID,
     1920,
     1080,
     12.5f,
     80000,
     1250,
     2,
     16000,
     {{Chunk::KEY, "", std::string(1001, 'k')}, {Chunk::VIDEO, "H", "x"}}},
};

class AviLayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(AviLayoutTest, FileMatchesLayoutByteForByte) {
  const LayoutCase& c = GetParam();
  CScratchDir dir;
  const std::string szPath = dir.Path("layout.avi");
  {
    AVIWriter writer;
    ASSERT_EQ(writer.Open(szPath, c.nWidth, c.nHeight, c.fFps, 2, 16000, c.nCodecType), 0);
    writer.SetAudioFormat(WAVE_FORMAT_PCM, c.nChannels, c.nSampleRate);
    for (const Chunk& chunk : c.chunks) Write(writer, chunk);
  }  // the destructor closes
  const std::vector<uint8_t> expected = ExpectedFile(c, AviCodecCode(c.nCodecType));
  const std::vector<uint8_t> file = ReadFile(szPath);
  EXPECT_EQ(file.size(), expected.size());
  EXPECT_EQ(FirstDifference(file, expected), -1);
}

INSTANTIATE_TEST_SUITE_P(Cases, AviLayoutTest, ::testing::ValuesIn(kLayoutCases),
                         [](const auto& testInfo) { return std::string(testInfo.param.pszName); });

TEST(AviWriterTest, CodecCodes) {
  EXPECT_STREQ(AviCodecCode(AVI_CODEC_XVID), "xvid");
  EXPECT_STREQ(AviCodecCode(AVI_CODEC_TSXD), "tsxd");
  EXPECT_STREQ(AviCodecCode(AVI_CODEC_TSHD), "tshd");
  EXPECT_STREQ(AviCodecCode(AVI_CODEC_H264), "h264");
}

// Before closing, the file holds the header with RIFF size 0 and zero counts, then the chunks: what
// a file that is never closed keeps.
TEST(AviWriterTest, UnclosedFileKeepsZeroCountHeader) {
  CScratchDir dir;
  const std::string szPath = dir.Path("open.avi");
  AVIWriter writer;
  ASSERT_EQ(writer.Open(szPath, 640, 360, 25.0f, 2, 16000, AVI_CODEC_TSHD), 0);
  const uint8_t data[5] = {1, 2, 3, 4, 5};
  ASSERT_TRUE(writer.WriteVideoFrame(data, sizeof data, true));
  EXPECT_EQ(writer.GetFileSize(), 326u + 8 + 5);
  std::fflush(nullptr);
  std::vector<uint8_t> file = ReadFile(szPath);
  ASSERT_GE(file.size(), 326u);
  auto u32 = [&](size_t i) {
    return uint32_t(file[i] | file[i + 1] << 8 | file[i + 2] << 16 | file[i + 3] << 24);
  };
  EXPECT_EQ(u32(4), 0u);    // RIFF size
  EXPECT_EQ(u32(48), 0u);   // total frames
  EXPECT_EQ(u32(140), 0u);  // video length
  EXPECT_EQ(u32(318), 4u);  // movi list: its type only
  writer.Close();
  file = ReadFile(szPath);
  EXPECT_EQ(u32(4), uint32_t(file.size() - 8));
  EXPECT_EQ(u32(48), 1u);
}

// The disk fills while a chunk is written: the chunk is cut off again, every later chunk is refused,
// and the file closes with the chunks written before, with its index while that still fits and
// without it when not.
TEST(AviWriterTest, AChunkThatDoesNotFitLeavesTheFileWithTheChunksBefore) {
  const std::vector<uint8_t> data(1000, 0x5A);
  for (const bool bIndexFits : {true, false}) {
    SCOPED_TRACE(bIndexFits ? "index fits" : "no room for the index");
    CScratchDir dir;
    const std::string szPath = dir.Path("full.avi");
    AVIWriter writer;
    ASSERT_EQ(writer.Open(szPath, 640, 360, 25.0f, 2, 16000, AVI_CODEC_TSHD), 0);
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(writer.WriteVideoFrame(data.data(), data.size(), i == 0));
    const uint64_t ullWritten = writer.GetFileSize();
    {
      CFileSizeLimit limit(ullWritten + (bIndexFits ? 500 : 40));
      ASSERT_TRUE(limit.IsSet());
      EXPECT_FALSE(writer.WriteVideoFrame(data.data(), data.size(), false));
      EXPECT_EQ(writer.Error(), EFBIG);
      EXPECT_EQ(writer.GetFileSize(), ullWritten);
      EXPECT_FALSE(writer.WriteAudioChunk(data.data(), 10)) << "a failed file takes no more chunks";
      EXPECT_TRUE(writer.Close());
    }
    const std::vector<uint8_t> file = ReadFile(szPath);
    EXPECT_EQ(U32At(file, 4), uint32_t(file.size() - 8));
    EXPECT_EQ(U32At(file, 48), 3u);
    EXPECT_EQ(ReadChunks(file).size(), 3u);
    EXPECT_EQ(file.size(), ullWritten + (bIndexFits ? 8 + 3 * 16 : 0));
  }
}

TEST(AviWriterTest, RollBackCutsTheFileToTheMark) {
  CScratchDir dir;
  const std::string szPath = dir.Path("marked.avi");
  const std::vector<uint8_t> data(100, 0x33);
  AVIWriter writer;
  ASSERT_EQ(writer.Open(szPath, 640, 360, 25.0f, 2, 16000, AVI_CODEC_TSHD), 0);
  ASSERT_TRUE(writer.WriteVideoFrame(data.data(), 7, true));  // odd: the next chunk gets a pad byte
  writer.SetMark();
  ASSERT_TRUE(writer.WriteVideoFrame(data.data(), data.size(), false));
  ASSERT_TRUE(writer.WriteAudioChunk(data.data(), data.size()));
  ASSERT_TRUE(writer.RollBack());
  ASSERT_TRUE(writer.WriteVideoFrame(data.data(), 50, false));
  ASSERT_TRUE(writer.Close());
  const std::vector<uint8_t> file = ReadFile(szPath);
  const std::vector<FileChunk> chunks = ReadChunks(file);
  ASSERT_EQ(chunks.size(), 2u);
  EXPECT_EQ(chunks[1].data.size(), 50u);
  EXPECT_EQ(U32At(file, 48), 2u);
  EXPECT_EQ(U32At(file, 4), uint32_t(file.size() - 8));
}

// No chunk takes the file to the 32-bit limit of RIFF sizes and index offsets.
TEST(AviWriterTest, NoChunkTakesTheFileToTwoGigabytes) {
  CScratchDir dir;
  AVIWriter writer;
  ASSERT_EQ(writer.Open(dir.Path("big.avi"), 640, 360, 25.0f, 2, 16000, AVI_CODEC_TSHD), 0);
  const uint8_t byData = 1;
  // Sizes are checked before any byte is written: a chunk claiming 2 GiB is refused outright.
  EXPECT_FALSE(writer.WriteVideoFrame(&byData, size_t(AVI_MAX_FILE_BYTES), true));
  EXPECT_EQ(writer.Error(), EFBIG);
  EXPECT_EQ(writer.GetFileSize(), AVI_HEADER_BYTES);
  EXPECT_TRUE(writer.Close());
}

TEST(AviWriterTest, OpenFailsForMissingFolder) {
  AVIWriter writer;
  EXPECT_EQ(writer.Open("/nonexistent-velmora/x.avi", 1, 1, 25.0f, 2, 16000, AVI_CODEC_TSHD), -1);
  EXPECT_FALSE(writer.IsOpen());
  EXPECT_EQ(writer.Error(), ENOENT);
  const uint8_t byData = 0;
  EXPECT_FALSE(writer.WriteAudioChunk(&byData, 1));
}

}  // namespace
