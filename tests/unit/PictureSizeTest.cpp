// Picture-size readers: H.264 sequence parameter sets from ffmpeg's encoder and built bit by bit,
// the cameras' MPEG-4 video object layer header built to its fixed layout, and every truncation.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MediaTestSupport.h"
#include "media/PictureSize.h"

using namespace mediatest;

namespace {

constexpr uint32_t kUnset = 0xDEAD;

struct Size {
  uint32_t ulWidth = kUnset;
  uint32_t ulHeight = kUnset;
  bool operator==(const Size&) const = default;
};
void PrintTo(const Size& s, std::ostream* os) { *os << s.ulWidth << "x" << s.ulHeight; }

using Reader = void (*)(const uint8_t*, size_t, uint32_t&, uint32_t&);

// The reader on an exactly sized heap copy, so that a read past the end is an ASan error.
Size Read(Reader read, const std::vector<uint8_t>& header, size_t nLength) {
  std::vector<uint8_t> copy(header.begin(), header.begin() + long(nLength));
  copy.shrink_to_fit();
  Size size;
  read(copy.data(), copy.size(), size.ulWidth, size.ulHeight);
  return size;
}

// The sequence parameter set (with its 4-byte start code) of an ffmpeg-encoded file, up to the next start
// code.
std::vector<uint8_t> SpsOf(const std::string& szFile) {
  const size_t nStart = szFile.find(std::string("\x00\x00\x00\x01\x67", 5));
  if (nStart == std::string::npos) return {};
  size_t nEnd = szFile.find(std::string("\x00\x00\x01", 3), nStart + 4);
  if (nEnd == std::string::npos) nEnd = szFile.size();
  if (nEnd > nStart && szFile[nEnd - 1] == '\0') --nEnd;
  return std::vector<uint8_t>(szFile.begin() + long(nStart), szFile.begin() + long(nEnd));
}

struct SpsFields {
  uint32_t uPocType = 0;
  uint32_t uWidthMbsMinus1 = 119;
  uint32_t uHeightUnitsMinus1 = 67;
  bool bFrameMbsOnly = true;
  bool bCrop = true;
  uint32_t uCrop[4] = {0, 0, 0, 4};  // left, right, top, bottom
};

// A main-profile sequence parameter set behind a 4-byte start code.
std::vector<uint8_t> BuildSps(const SpsFields& f) {
  CBitWriter w;
  w.Bits(1, 32);    // start code
  w.Bits(0x67, 8);  // NAL header
  w.Bits(77, 8);    // profile_idc: main
  w.Bits(0x40, 8);  // constraint flags
  w.Bits(40, 8);    // level_idc
  w.Ue(0);          // seq_parameter_set_id
  w.Ue(0);          // log2_max_frame_num_minus4
  w.Ue(f.uPocType);
  if (f.uPocType == 0) {
    w.Ue(2);
  } else if (f.uPocType == 1) {
    w.Bit(0);
    w.Se(-3);
    w.Se(5);
    w.Ue(3);
    for (int32_t n : {1, -2, 7}) w.Se(n);
  }
  w.Ue(4);  // max_num_ref_frames
  w.Bit(0);
  w.Ue(f.uWidthMbsMinus1);
  w.Ue(f.uHeightUnitsMinus1);
  w.Bit(f.bFrameMbsOnly);
  if (!f.bFrameMbsOnly) w.Bit(1);
  w.Bit(1);  // direct_8x8_inference_flag
  w.Bit(f.bCrop);
  if (f.bCrop)
    for (uint32_t u : f.uCrop) w.Ue(u);
  w.Bit(0);  // vui_parameters_present_flag
  w.Bit(1);  // stop bit
  return w.Bytes();
}

// The cameras' video object layer header: the time-increment resolution at bits 169-184, then the
// fixed frame-rate increment, the width and the height between marker bits.
std::vector<uint8_t> BuildVol(uint32_t uResolution, uint32_t uWidth, uint32_t uHeight) {
  CBitWriter w;
  w.Bits(0x00000100, 32);  // video object
  w.Bits(0x00000120, 32);  // video object layer
  w.PadTo(169);
  w.Bits(uResolution, 16);
  w.Bit(1);  // marker
  w.Bit(1);  // fixed_vop_rate
  unsigned n = 0;
  for (uint32_t u = uResolution + 1; u != 0; u >>= 1) ++n;
  w.Bits(1, n);  // fixed_vop_time_increment
  w.Bit(1);
  w.Bits(uWidth, 13);
  w.Bit(1);
  w.Bits(uHeight, 13);
  w.Bit(1);
  w.Bits(0, 16);
  return w.Bytes();
}

}  // namespace

TEST(PictureSizeTest, H264SizesOfFfmpegStreams) {
  const struct {
    const char* pszFile;
    Size size;
  } cases[] = {
      {"h264_320x240.h264", {320, 240}},
      {"h264_640x360.h264", {640, 360}},
      {"h264_1280x720.h264", {1280, 720}},
      {"h264_1920x1080.h264", {1920, 1080}},  // coded as 1088 lines, cropped
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszFile);
    const std::vector<uint8_t> sps = SpsOf(MediaFile(c.pszFile));
    ASSERT_GT(sps.size(), 8u) << "no sequence parameter set in the file";
    EXPECT_EQ(Read(ReadH264PictureSize, sps, sps.size()), c.size);
  }
}

TEST(PictureSizeTest, H264FieldsBuiltBitByBit) {
  SpsFields base;
  SpsFields poc1 = base, poc2 = base, crop9 = base, crop9left = base, noCrop = base, fields = base;
  poc1.uPocType = 1;
  poc2.uPocType = 2;
  crop9.uCrop[3] = 9;
  crop9left.uCrop[0] = 9;
  noCrop.bCrop = false;
  fields.bFrameMbsOnly = false;
  const struct {
    const char* pszName;
    SpsFields fields;
    Size size;
  } cases[] = {
      {"bottom cropping 4", base, {1920, 1080}},
      {"picture order type 1", poc1, {1920, 1080}},
      {"picture order type 2", poc2, {1920, 1080}},
      {"a cropping value of 9 leaves the coded size", crop9, {1920, 1088}},
      {"also on the left", crop9left, {1920, 1088}},
      {"no cropping", noCrop, {1920, 1088}},
      {"field coding does not double the height", fields, {1920, 1080}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszName);
    const std::vector<uint8_t> sps = BuildSps(c.fields);
    EXPECT_EQ(Read(ReadH264PictureSize, sps, sps.size()), c.size);
  }
}

TEST(PictureSizeTest, Mpeg4SizesAtTheFixedPositions) {
  const struct {
    uint32_t uResolution;
    Size size;
  } cases[] = {
      {1000, {704, 576}},  // width at bits 198-210, height at 212-224
      {25000, {1280, 720}},    {30000, {640, 480}},
      {511, {352, 288}},        // the smallest resolution with 10 digits
      {32766, {320, 240}},      // the largest with 15
      {510, {kUnset, kUnset}},  // 9 digits: not read
      {300, {kUnset, kUnset}}, {32767, {kUnset, kUnset}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.uResolution);
    const uint32_t uWidth = c.size.ulWidth == kUnset ? 999 : c.size.ulWidth;
    const uint32_t uHeight = c.size.ulHeight == kUnset ? 555 : c.size.ulHeight;
    const std::vector<uint8_t> vol = BuildVol(c.uResolution, uWidth, uHeight);
    EXPECT_EQ(Read(ReadMpeg4PictureSize, vol, vol.size()), c.size);
  }
  // The bit positions of the resolution-1000 case, as the layout states them.
  const std::vector<uint8_t> vol = BuildVol(1000, 704, 576);
  auto bitsAt = [&](size_t nFirst, size_t nCount) {
    uint32_t u = 0;
    for (size_t i = nFirst; i < nFirst + nCount; ++i) u = u << 1 | ((vol[i / 8] >> (7 - i % 8)) & 1u);
    return u;
  };
  EXPECT_EQ(bitsAt(198, 13), 704u);
  EXPECT_EQ(bitsAt(212, 13), 576u);
}

// ffmpeg's MPEG-4 encoder writes its video object layer header with a time-increment resolution of
// 25 (the frame rate), 29 bits after the layer's start code, so neither the resolution nor the size
// sit at the cameras' fixed positions: read at any of its start codes, the fixed-position reader
// never finds the encoded size (it reads other bits, or nothing).
TEST(PictureSizeTest, Mpeg4HeaderOfFfmpegDoesNotFitTheCamerasLayout) {
  const struct {
    const char* pszFile;
    Size size;
  } cases[] = {{"mpeg4_352x288.m4v", {352, 288}},
               {"mpeg4_640x480.m4v", {640, 480}},
               {"mpeg4_1280x720.m4v", {1280, 720}}};
  for (const auto& [pszFile, size] : cases) {
    SCOPED_TRACE(pszFile);
    const std::string file = MediaFile(pszFile);
    ASSERT_FALSE(file.empty());
    for (const char* pszStart : {"\x00\x00\x01\xB0", "\x00\x00\x01\x00", "\x00\x00\x01\x20"}) {
      const size_t nAt = file.find(std::string(pszStart, 4));
      ASSERT_NE(nAt, std::string::npos);
      const std::vector<uint8_t> header(file.begin() + long(nAt), file.begin() + long(nAt) + 64);
      EXPECT_NE(Read(ReadMpeg4PictureSize, header, header.size()), size);
    }
  }
}

TEST(PictureSizeTest, TruncatedHeadersAreNeverReadPastTheirEnd) {
  std::vector<std::pair<Reader, std::vector<uint8_t>>> headers = {
      {ReadMpeg4PictureSize, BuildVol(1000, 704, 576)},
      {ReadH264PictureSize, BuildSps(SpsFields{})},
      {ReadH264PictureSize, BuildSps(SpsFields{.uPocType = 1})},
      {ReadH264PictureSize, SpsOf(MediaFile("h264_1920x1080.h264"))},
  };
  for (const auto& [read, header] : headers) {
    const Size full = Read(read, header, header.size());
    bool bWidthSeen = false;
    for (size_t n = 0; n < header.size(); ++n) {
      SCOPED_TRACE(n);
      const Size part = Read(read, header, n);
      // A value is either left alone or already the final one (the H.264 size before cropping).
      if (part.ulWidth != kUnset) bWidthSeen = true;
      EXPECT_TRUE(part.ulWidth == kUnset || part.ulWidth == full.ulWidth || part.ulWidth % 16 == 0);
      EXPECT_TRUE(part.ulHeight == kUnset || part.ulHeight == full.ulHeight || part.ulHeight % 16 == 0);
    }
    EXPECT_TRUE(bWidthSeen);
  }
  // Long runs of zero bits are no Exp-Golomb code.
  const std::vector<uint8_t> zeros(64, 0);
  EXPECT_EQ(Read(ReadH264PictureSize, zeros, zeros.size()), Size{});
}
