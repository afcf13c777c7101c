// The media frame header: modes of the type byte, byte orders per mode, the extension header and
// the picture size of key frames.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "LogCapture.h"
#include "MediaTestSupport.h"
#include "media/DecodeMedia.h"
#include "net/ParserException.h"

using namespace mediatest;

namespace {

// Type byte, byte 1, bytes 2-3 as given, camera id bytes 01 02 03 04, then the payload.
std::vector<uint8_t> Frame(uint8_t byType, uint8_t bySub, uint8_t bySeq2, uint8_t bySeq3,
                           const std::vector<uint8_t>& payload) {
  // Bytes 4-7 carry the camera id, which is expected back as 0x04030201, the little-endian reading
  // of 01 02 03 04.
  std::vector<uint8_t> f = {byType, bySub, bySeq2, bySeq3, 0x01, 0x02, 0x03, 0x04};
  f.insert(f.end(), payload.begin(), payload.end());
  return f;
}

// Extension header of nLength bytes with the words 0x11223344 and 0x55667788 at bytes 2-9.
std::vector<uint8_t> Extension(uint8_t byLength) {
  std::vector<uint8_t> e(byLength, 0);
  // The first byte holds the header's own length; byLength must be at least 10 so that the two
  // words at bytes 2-9 fit.
  e[0] = byLength;
  const uint8_t words[] = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};
  std::memcpy(e.data() + 2, words, sizeof words);
  return e;
}

std::vector<uint8_t> Cat(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

std::vector<uint8_t> SpsOf1080() {
  const std::string file = MediaFile("h264_1920x1080.h264");
  // Takes up to the first 64 bytes of a 1920x1080 H.264 sample; a shorter file is taken whole.
  return std::vector<uint8_t>(file.begin(), file.begin() + std::min<long>(64, long(file.size())));
}

}  // namespace

TEST(DecodeMediaTest, ModesAndByteOrders) {
  const std::vector<uint8_t> noPicture(16, 0);
  const struct {
    const char* pszName;
    std::vector<uint8_t> frame;
    uint8_t byKind, byLowNibble, ucSubSeq;
    uint16_t usSeq;
    uint32_t ulWidth, ulHeight;
  } cases[] = {
      {"0x33 is mode 0x31 with low nibble 3", Frame(0x33, 5, 0x12, 0x34, noPicture), MEDIA_VIDEO_MPEG4, 3, 5,
       0x1234, 0, 0},
      {"0x15 is mode 0x11 without low nibble", Frame(0x15, 5, 0x12, 0x34, noPicture), MEDIA_VIDEO_MPEG4, 0, 5,
       0x1234, 0, 0},
      {"0x20 is audio kind 0, sequence little-endian", Frame(0x20, 9, 0x34, 0x12, noPicture), MEDIA_AUDIO_GSM,
       0, 0, 0x1234, 0, 0},
      {"0x71 is audio kind 1, sequence big-endian", Frame(0x71, 9, 0x34, 0x12, noPicture), MEDIA_AUDIO_AAC, 0,
       0, 0x3412, 0, 0},
      {"0x8F is audio kind 2", Frame(0x8F, 9, 0x34, 0x12, noPicture), MEDIA_AUDIO_ULAW, 0, 0, 0x3412, 0, 0},
      {"a key frame without a readable header is 720x576", Frame(0x11, 0, 0, 1, noPicture), MEDIA_VIDEO_MPEG4,
       0, 0, 1, 720, 576},
      {"an H.264 key frame behind its extension header",
       Frame(0x63, 0, 0, 2, Cat(Extension(12), SpsOf1080())), MEDIA_VIDEO_H264, 3, 0, 2, 1920, 1080},
      {"an extension header longer than the frame", Frame(0x61, 0, 0, 2, Extension(200)), MEDIA_VIDEO_H264, 1,
       0, 2, 720, 576},
      {"an MPEG-4 frame with extension header", Frame(0x5E, 4, 0, 3, Extension(10)), MEDIA_VIDEO_MPEG4, 0xE,
       4, 3, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszName);
    // DecodeMedia works on the buffer in place, so each case decodes its own copy.
    std::vector<uint8_t> data = c.frame;
    MediaFrame frame;
    ASSERT_TRUE(DecodeMedia(data.data(), uint32_t(data.size()), frame));
    EXPECT_EQ(frame.byKind, c.byKind);
    EXPECT_EQ(frame.byLowNibble, c.byLowNibble);
    EXPECT_EQ(frame.ucSubSeq, c.ucSubSeq);
    EXPECT_EQ(frame.usSeq, c.usSeq);
    EXPECT_EQ(frame.ulWidth, c.ulWidth);
    EXPECT_EQ(frame.ulHeight, c.ulHeight);
    EXPECT_EQ(frame.ulCameraID, 0x04030201u) << "the id keeps its wire bytes";
    // The payload pointer starts right after the 8-byte header, even when an extension header
    // follows.
    EXPECT_EQ(frame.pData, data.data() + 8);
    EXPECT_EQ(frame.ulLen, data.size() - 8);
    // Type bytes whose high nibble is 5 or 6 carry an extension header.
    const bool bExtension = (c.frame[0] & 0xF0) == 0x50 || (c.frame[0] & 0xF0) == 0x60;
    EXPECT_EQ(frame.byExtension, bExtension ? 1 : 0);
    if (bExtension) {
      uint32_t dwWords[2];
      // The words sit at frame bytes 10-17, that is 8 header bytes plus the extension's 2 leading
      // bytes, and after decoding they are read back as host-order values.
      std::memcpy(dwWords, data.data() + 10, sizeof dwWords);
      EXPECT_EQ(dwWords[0], 0x11223344u);
      EXPECT_EQ(dwWords[1], 0x55667788u);
    }
  }
}

TEST(DecodeMediaTest, UnknownModesAndShortFramesFail) {
  CLogCapture log(1);
  // Frames with high nibbles 4, 0, 9 and F make DecodeMedia return false rather than throw.
  for (uint8_t byType : {0x41, 0x01, 0x91, 0xF1}) {
    std::vector<uint8_t> data = Frame(byType, 0, 0, 0, {});
    MediaFrame frame;
    EXPECT_FALSE(DecodeMedia(data.data(), uint32_t(data.size()), frame)) << int(byType);
  }
  // Only 0x41 is checked in the log: 0x41 is 65, and it is shown as both the mode and the type.
  EXPECT_TRUE(log.Contains("CEngMedia::DecodeMedia: Invalid Media type mode:65, type:65"));
  const struct {
    const char* pszName;
    std::vector<uint8_t> data;
  } shortCases[] = {
      {"7 bytes", {0x11, 0, 0, 1, 1, 2, 3}},
      {"extension header cut", Frame(0x61, 1, 0, 1, {10, 0, 1, 2, 3, 4, 5, 6, 7})},
  };
  // Input that is too short throws CParserException. Seven bytes lack the 8-byte header, and an
  // extension length of 10 exceeds the 9 bytes that follow it.
  for (const auto& c : shortCases) {
    SCOPED_TRACE(c.pszName);
    std::vector<uint8_t> data = c.data;
    MediaFrame frame;
    EXPECT_THROW(DecodeMedia(data.data(), uint32_t(data.size()), frame), CParserException);
  }
}
