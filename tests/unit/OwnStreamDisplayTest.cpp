// The own-stream display over a real device manager: the live sequence rules, the selected
// camera's counters, the camera name written into key frames, the codec flag, the waiting hint,
// and the own stream decoded through it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "DeviceManagerTestSupport.h"
#include "ScratchDir.h"
#include "TestTimeouts.h"
#include "VideoTestSupport.h"
#include "lang/TextIds.h"
#include "media/OwnStreamDisplay.h"

using namespace mediatest;

namespace {

// Ids of the two discovered cameras; Frame builds frames for CAMERA_ID unless told otherwise.
constexpr uint32_t CAMERA_ID = 0x0A000014;
constexpr uint32_t OTHER_ID = 0x0A000015;

// Runs a real device manager with two discovered cameras; the display works on the manager's
// devices and hands decoded pictures to m_sink, while m_nInvalidated counts its redraw requests.
class OwnStreamDisplayTest : public dmtest::DeviceManagerTest {
 protected:
  // The base SetUp must run first so that Start and Discover have a manager; "Garage" is the name
  // the key-frame and hint tests expect.
  void SetUp() override {
    DeviceManagerTest::SetUp();
    Start();
    m_pCamera = Discover(dmtest::Camera(CAMERA_ID, u"Garage", "SER-0001", Now()));
    ASSERT_NE(m_pCamera, nullptr);
    Discover(dmtest::Camera(OTHER_ID, u"Other", "SER-0002", Now()));
    m_display.SetInvalidate([this] { ++m_nInvalidated; });
  }

  // Defaults give a four-byte MPEG-4 frame of CAMERA_ID without extension header.
  MediaFrame Frame(uint16_t usSeq, uint8_t ucSubSeq, const std::vector<uint8_t>& payload = {1, 2, 3, 4},
                   uint8_t byKind = MEDIA_VIDEO_MPEG4, uint8_t byExtension = 0,
                   uint32_t ulCameraID = CAMERA_ID) {
    MediaFrame frame;
    // The frame points into payload without owning it, so it is valid only while payload lives;
    // for the default argument that is the end of the calling full-expression.
    frame.pData = payload.data();
    frame.ulLen = uint32_t(payload.size());
    frame.ulCameraID = ulCameraID;
    frame.usSeq = usSeq;
    frame.ucSubSeq = ucSubSeq;
    frame.byKind = byKind;
    frame.byExtension = byExtension;
    return frame;
  }

  DeviceInfo* m_pCamera = nullptr;
  CKeepingSink m_sink;
  // Built after the base fixture and m_sink, both of which it uses, because members initialise in
  // declaration order.
  COwnStreamDisplay m_display{Manager(), m_sink};
  int m_nInvalidated = 0;
};

}  // namespace

// In realtime a frame counts only when it is newer than the last counted (seq, subseq): a higher
// subseq in the same group, or any other group except exactly one behind, modulo 65536. Traced:
// after (2,0), 65535 is three groups back, so it counts; then 65534 is one back and does not.
TEST_F(OwnStreamDisplayTest, LiveSequenceRulesAndCounters) {
  struct Step {
    uint16_t usSeq;
    uint8_t ucSubSeq;
    bool bCounted;
  };
  // Starting from the forgotten sequence (0, 0).
  const std::vector<Step> steps = {
      {0, 0, false},      // equal to the last one
      {5, 0, true},       // a new group
      {5, 1, true},       //
      {5, 1, false},      // repeated
      {5, 0, false},      // older frame of the same group
      {4, 7, false},      // one group back
      {2, 0, true},       // much older: accepted
      {1, 3, false},      // one group back again
      {65535, 0, true},   // 2 - 1 is not 65535
      {65534, 9, false},  // one back across the wrap
      {0, 0, true},       // after 65535
  };
  Manager().SelectDevice(CAMERA_ID, SINGLE, PT_REALTIME);
  ASSERT_TRUE(m_display.InsertVideo(*m_pCamera, false));
  uint32_t dwFrames = 0;
  for (const Step& step : steps) {
    // Sizes 100 to 106 vary with the sequence; only frame counts are checked.
    const std::vector<uint8_t> payload(100 + step.usSeq % 7, 0);
    EXPECT_EQ(m_display.FeedVideoData(Frame(step.usSeq, step.ucSubSeq, payload)),
              FEED_DROPPED);  // no session
    // Counting happens even though every frame is reported dropped.
    if (step.bCounted) ++dwFrames;
    EXPECT_EQ(m_pCamera->stVideoCounters.dwFrames[0], dwFrames) << step.usSeq << "/" << int(step.ucSubSeq);
  }
  // (0,0) after 65535 was the last counted frame.
  EXPECT_EQ(m_display.LastSeq(), 0);

  // Forgetting the sequence lets the group before the last one through.
  m_display.ForgetSequence();
  // After forgetting, 9 counts and 8, one group behind it, does not; a second forget lets 8 count,
  // two more in all.
  EXPECT_EQ(m_display.FeedVideoData(Frame(9, 0)), FEED_DROPPED);
  m_display.FeedVideoData(Frame(8, 0));
  EXPECT_EQ(m_pCamera->stVideoCounters.dwFrames[0], dwFrames + 1);
  m_display.ForgetSequence();
  m_display.FeedVideoData(Frame(8, 0));
  EXPECT_EQ(m_pCamera->stVideoCounters.dwFrames[0], dwFrames + 2);
}

// Playback applies no sequence rule: three identical (5,1) frames all count, and bytes add up to 3
// × 300 = 900.
TEST_F(OwnStreamDisplayTest, PlaybackTakesEveryFrameAndCountsBytes) {
  Manager().SelectDevice(CAMERA_ID, SINGLE, PT_SD_CARD_PLAYBACK);
  ASSERT_TRUE(m_display.InsertVideo(*m_pCamera, false));
  const std::vector<uint8_t> payload(300, 0);
  for (int i = 0; i < 3; ++i) m_display.FeedVideoData(Frame(5, 1, payload));  // repeats too
  EXPECT_EQ(m_pCamera->stVideoCounters.dwFrames[0], 3u);
  EXPECT_EQ(m_pCamera->stVideoCounters.dwBytes[0], 900u);
}

// Without a shown item the frame is dropped; with one, a frame of OTHER_ID is dropped without
// touching the selected camera's counters or the last sequence.
TEST_F(OwnStreamDisplayTest, FramesOfOtherCamerasOrWithoutVideoAreDropped) {
  Manager().SelectDevice(CAMERA_ID, SINGLE, PT_REALTIME);
  EXPECT_EQ(m_display.FeedVideoData(Frame(5, 0)), FEED_DROPPED);  // nothing shown
  ASSERT_TRUE(m_display.InsertVideo(*m_pCamera, true));
  EXPECT_EQ(m_display.FeedVideoData(Frame(5, 0, {1, 2, 3}, MEDIA_VIDEO_MPEG4, 0, OTHER_ID)), FEED_DROPPED);
  EXPECT_EQ(m_pCamera->stVideoCounters.dwFrames[0], 0u);
  EXPECT_EQ(m_display.LastSeq(), 0);
}

// The display holds one item: a second insert returns false and keeps the first item and session;
// removing another device leaves it, removing the item frees the session and allows a new insert.
TEST_F(OwnStreamDisplayTest, SecondInsertChangesNothingAndRemoveFindsItsItem) {
  DeviceInfo* pOther = Manager().GetDevice(OTHER_ID, SINGLE);
  ASSERT_TRUE(m_display.InsertVideo(*m_pCamera, true));
  CVideoSession* pSession = m_display.Session();
  EXPECT_FALSE(m_display.InsertVideo(*pOther, false));
  EXPECT_EQ(m_display.Item(), m_pCamera);
  EXPECT_EQ(m_display.Session(), pSession);
  m_display.RemoveVideo(*pOther);
  EXPECT_TRUE(m_display.HasVideo());
  m_display.RemoveVideo(*m_pCamera);
  EXPECT_FALSE(m_display.HasVideo());
  EXPECT_EQ(m_display.Session(), nullptr);
  EXPECT_TRUE(m_display.InsertVideo(*pOther, false));
}

// For an H.264 key frame (subseq 0) with extension 1 the name is appended to the extension header,
// whose first byte is its length: 10 becomes 10 + 1 + 6 = 17, followed by the length byte 6 and
// "Garage". Types 20, 21, 22 and 30, subseq 1 and extension 0 pass unchanged; a suppressed name
// still adds a zero length byte (10 becomes 11).
TEST_F(OwnStreamDisplayTest, CameraNameGoesIntoKeyFramesWithExtensionHeader) {
  // Extension header of 10 bytes, then the picture data.
  const std::vector<uint8_t> payload = {10, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0xAA, 0xBB, 0xCC};
  const std::vector<uint8_t> named = {17, 0,   1,   2,   3,   4,   5,   6,    7,    8,
                                      6,  'G', 'a', 'r', 'a', 'g', 'e', 0xAA, 0xBB, 0xCC};
  const std::vector<uint8_t> unnamed = {11, 0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0xAA, 0xBB, 0xCC};
  struct NameCase {
    uint32_t dwCameraType;
    uint8_t ucSubSeq;
    uint8_t byExtension;
    bool bSuppressName;
    const std::vector<uint8_t>* pExpected;
  } cases[] = {
      {5, 0, 1, false, &named},    {1, 0, 1, false, &named},    {20, 0, 1, false, &payload},
      {21, 0, 1, false, &payload}, {22, 0, 1, false, &payload}, {30, 0, 1, false, &payload},
      {5, 1, 1, false, &payload},  {5, 0, 0, false, &payload},  {5, 0, 1, true, &unnamed},
  };
  for (const NameCase& c : cases) {
    // A fresh display per case, since one display takes only one item.
    COwnStreamDisplay display(Manager(), m_sink);
    m_pCamera->stCapabilityInfo.dwCameraType = c.dwCameraType;
    VideoItemFlags flags;
    flags.bSuppressName = c.bSuppressName;
    ASSERT_TRUE(display.InsertVideo(*m_pCamera, true, flags));
    const VideoSample sample =
        display.PrepareSample(Frame(3, c.ucSubSeq, payload, MEDIA_VIDEO_H264, c.byExtension));
    EXPECT_EQ(std::vector<uint8_t>(sample.pBuffer, sample.pBuffer + sample.nLen), *c.pExpected)
        << "type " << c.dwCameraType << " sub " << int(c.ucSubSeq) << " ext " << int(c.byExtension);
  }
}

TEST_F(OwnStreamDisplayTest, LongNameKeepsTheHeaderLengthInOneByte) {
  m_pCamera->szName = std::u16string(40, u'\u00E9');  // 80 bytes in UTF-8
  m_pCamera->stCapabilityInfo.dwCameraType = 5;
  ASSERT_TRUE(m_display.InsertVideo(*m_pCamera, true));
  std::vector<uint8_t> payload(300, 0x55);
  // The header length 200 puts the name's length byte at offset 200; since 200 + n + 1 must stay
  // within 255, at most 54 of the 80 name bytes fit, cut on whole two-byte characters.
  payload[0] = 200;
  const VideoSample sample = m_display.PrepareSample(Frame(3, 0, payload, MEDIA_VIDEO_H264, 1));
  const uint8_t nName = sample.pBuffer[200];
  EXPECT_EQ(sample.pBuffer[0], 200 + nName + 1);
  EXPECT_EQ(nName % 2, 0);  // whole characters only
  EXPECT_LE(200 + nName + 1, 255);
  EXPECT_EQ(sample.nLen, 300u + nName + 1);
  // Headers of 254 and 255 bytes: room for an empty name, or none at all (the frame goes as it came).
  for (const uint8_t byHeader : {uint8_t(254), uint8_t(255)}) {
    payload[0] = byHeader;
    const VideoSample full = m_display.PrepareSample(Frame(3, 0, payload, MEDIA_VIDEO_H264, 1));
    EXPECT_EQ(full.pBuffer[0], 255) << int(byHeader);
    EXPECT_EQ(full.nLen, byHeader == 254 ? 301u : 300u) << int(byHeader);
  }
}

// Subseq 1 keeps the name out, so only the codec flag differs between the three frames.
TEST_F(OwnStreamDisplayTest, CodecFlagFollowsKindAndExtension) {
  ASSERT_TRUE(m_display.InsertVideo(*m_pCamera, true));
  const std::vector<uint8_t> payload = {4, 0, 0, 0, 9};
  EXPECT_EQ(m_display.PrepareSample(Frame(1, 1, payload, MEDIA_VIDEO_H264, 1)).byCodec, VIDEO_CODEC_H264_EXT);
  EXPECT_EQ(m_display.PrepareSample(Frame(1, 1, payload, MEDIA_VIDEO_MPEG4, 1)).byCodec,
            VIDEO_CODEC_MPEG4_EXT);
  EXPECT_EQ(m_display.PrepareSample(Frame(1, 1, payload, MEDIA_VIDEO_MPEG4, 0)).byCodec, VIDEO_CODEC_MPEG4);
}

// No item gives a Picture background; with playback selected and a session, the hint names the
// camera until decoded pictures arrive, after which the background is Plain.
TEST_F(OwnStreamDisplayTest, WaitingHintUntilTheSessionRunsThenPictures) {
  EXPECT_EQ(m_display.PaintBackground(), DisplayBackground::Picture);
  Manager().SelectDevice(CAMERA_ID, SINGLE, PT_SD_CARD_PLAYBACK);
  m_pCamera->stCapabilityInfo.dwCameraType = 5;
  ASSERT_TRUE(m_display.InsertVideo(*m_pCamera, true));
  EXPECT_EQ(m_display.PaintBackground(), DisplayBackground::Hint);
  EXPECT_TRUE(m_display.IsHintShown());
  EXPECT_EQ(m_display.HintTextId(), IDS_HINT_RECDATA);
  EXPECT_EQ(m_display.HintName(), u"Garage");

  // The camera's own H.264 stream as the media engine delivers it.
  const std::vector<CameraFrame> frames =
      AsCameraFrames(SplitStream(ReadFile(MediaPath("h264_640x360.h264")), AV_CODEC_ID_H264), 10);
  const int nInvalidatedBefore = m_nInvalidated;
  for (const CameraFrame& frame : frames)
    EXPECT_EQ(m_display.FeedVideoData(Frame(frame.usSeq, frame.ucSubSeq, frame.data, MEDIA_VIDEO_H264, 1)),
              FEED_USED);
  EXPECT_GT(m_nInvalidated, nInvalidatedBefore);
  EXPECT_EQ(m_display.VideoWidth(), 640u);
  EXPECT_EQ(m_display.VideoHeight(), 360u);
  // The sink is checked only after the session has decoded everything, within a bounded wait.
  ASSERT_TRUE(m_display.Session()->WaitIdle(WaitLimitMs(10000)));
  EXPECT_EQ(m_sink.Pictures().size(), frames.size());
  EXPECT_EQ(m_display.PaintBackground(), DisplayBackground::Plain);
  EXPECT_FALSE(m_display.IsHintShown());

  // The expected values read these bytes as signed: 0x20 gives 32 and 0x80 gives -128.
  const uint8_t byAdjust[4] = {0x20, 0, 0x80, 0};
  m_display.AdjustPicture(byAdjust);
  EXPECT_EQ(m_display.Session()->GetPictureAdjust(), (PictureAdjust{32, 0, -128, 0}));
  CScratchDir dir;
  // The saved PNG has the stream's 640x360 size.
  ASSERT_TRUE(m_display.SavePicture(dir.Path("own.png")));
  EXPECT_EQ(ProbeSize(dir.Path("own.png")), "640x360");
}

// The internet-mode flag alone shows IDS_INTER_TIP right after insertion, with no device selected
// here.
TEST_F(OwnStreamDisplayTest, InternetModeHint) {
  VideoItemFlags flags;
  flags.bInternetMode = true;
  ASSERT_TRUE(m_display.InsertVideo(*m_pCamera, true, flags));
  EXPECT_EQ(m_display.PaintBackground(), DisplayBackground::Hint);
  EXPECT_EQ(m_display.HintTextId(), IDS_INTER_TIP);
}

// Keeps the aspect ratio, centres, shrinks only, truncating: 1920x1080 in 726x545 gives height
// 726·1080/1920 = 408 and top (545 − 408)/2 = 68; 2560x2000 is still too tall at full width (567),
// so width 545·2560/2000 = 697 and left 14; 10x5 is raised to 20x20 at (353, 262).
TEST(OwnStreamDisplayLayout, FitVideo) {
  struct LayoutCase {
    uint32_t nVideoWidth, nVideoHeight;
    int nClientWidth, nClientHeight;
    VideoRect expected;
  } cases[] = {
      {640, 360, 726, 545, {43, 92, 640, 360}},   // fits: centred at its size
      {1920, 1080, 726, 545, {0, 68, 726, 408}},  // wider: scaled to the width
      {720, 1280, 726, 545, {210, 0, 306, 545}},  // then taller: scaled to the height
      {10, 5, 726, 545, {353, 262, 20, 20}},      // at least 20 each
      {2560, 2000, 726, 545, {14, 0, 697, 545}},
  };
  for (const LayoutCase& c : cases)
    EXPECT_EQ(COwnStreamDisplay::FitVideo(c.nVideoWidth, c.nVideoHeight, c.nClientWidth, c.nClientHeight),
              c.expected)
        << c.nVideoWidth << "x" << c.nVideoHeight;
}
