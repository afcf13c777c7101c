// The media engine: which frames reach the media callback and the download manager, the playback
// position, the acknowledgement of download datagrams, and the whole road from segments on
// loopback to the callback.
#include <algorithm>
#include <cstring>
#include <optional>

#include "DeviceManagerTestSupport.h"
#include "LogCapture.h"
#include "MediaTestSupport.h"
#include "media/EngMedia.h"
#include "media/MediaDataValid.h"

using namespace dmtest;
using namespace mediatest;

namespace {

constexpr uint32_t CAM_A = 0x0A0B0C01;
constexpr uint32_t CAM_B = 0x0A0B0C02;
// Never discovered, so the engine finds no camera item for it.
constexpr uint32_t CAM_UNKNOWN = 0x0A0B0C03;
// Rows of the engine's socket table.
constexpr size_t ROW_LIVE_UNICAST = 0, ROW_LIVE_MULTICAST = 1, ROW_PLAYBACK = 2, ROW_DOWNLOAD = 4,
                 ROW_SECOND_PLAYBACK = 6;

// Eight bytes: type, sub-type, the sequence big-endian in bytes 2 and 3, then the camera id.
std::vector<uint8_t> MediaHeader(uint8_t byType, uint8_t bySub, uint16_t usSeq, uint32_t dwCamera) {
  std::vector<uint8_t> f = {byType, bySub, uint8_t(usSeq >> 8), uint8_t(usSeq), 0, 0, 0, 0};
  std::memcpy(f.data() + 4, &dwCamera, 4);  // the id's wire bytes
  return f;
}

// Type 0x33 with sub-type 1 is the frame used here as live video; payload bytes are filler.
std::vector<uint8_t> VideoFrame(uint32_t dwCamera, uint16_t usSeq = 1, size_t nPayload = 40) {
  std::vector<uint8_t> f = MediaHeader(0x33, 1, usSeq, dwCamera);
  f.resize(f.size() + nPayload, 0x5A);
  return f;
}

void PutU32(std::vector<uint8_t>& v, uint32_t u) {
  for (int n = 24; n >= 0; n -= 8) v.push_back(uint8_t(u >> n));
}

// A download sub-packet: 20-byte sub-header (length low, length high, send sequence, record words)
// before the media frame; the length field covers the header.
std::vector<uint8_t> SubPacket(uint32_t uSendSeq, const std::vector<uint8_t>& media, int nLengthDelta = 0,
                               uint8_t byHigh = 0) {
  // nLengthDelta makes the length field disagree with the data. A 108-byte frame gives 128,
  // written as 0x00 0x80; byHigh goes in byte 2.
  const uint32_t uLength = uint32_t(int(media.size() + 20) + nLengthDelta);
  std::vector<uint8_t> p = {uint8_t(uLength >> 8), uint8_t(uLength), byHigh, 0, 0, 0, 0, 0};
  // The send sequence, then 1700000000 plus the sequence, then 7: the words the download manager's
  // record shows.
  PutU32(p, uSendSeq);
  PutU32(p, 1700000000 + uSendSeq);
  PutU32(p, 7);
  p.insert(p.end(), media.begin(), media.end());
  return p;
}

std::vector<uint8_t> Cat(std::vector<std::vector<uint8_t>> parts) {
  std::vector<uint8_t> all;
  for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// Copies the two position words of each playback-position notification.
class CPositionSink final : public INotifySink {
 public:
  void NotifySink(uint32_t, void* pData) override {
    // pData points at two words, copied in the order given.
    const auto* pWords = static_cast<const uint32_t*>(pData);
    positions.push_back({pWords[0], pWords[1]});
  }
  std::vector<std::pair<uint32_t, uint32_t>> positions;
};

struct Delivered {
  uint32_t ulCameraID;
  uint16_t usSeq;
  uint32_t ulLen;
};

class EngMediaTest : public DeviceManagerTest {
 protected:
  void SetUp() override {
    DeviceManagerTest::SetUp();
    Start(true);
    ASSERT_TRUE(DiscoverOverNetwork(CAM_A, "Porch", 0x03));
    ASSERT_TRUE(DiscoverOverNetwork(CAM_B, "Gate", 0x03));
    // m_notes counts the notifications and m_positions keeps their words; both listen for the
    // playback position.
    m_hub.RegisterNotify(DWORD_NOTIFYID_PLAYBACK_POSITION, &m_notes);
    m_hub.RegisterNotify(DWORD_NOTIFYID_PLAYBACK_POSITION, &m_positions);
    // The filter is built before the engine, which is constructed from it; TearDown resets them in
    // the reverse order.
    m_filter.emplace(Manager(), &m_downloads);
    m_engine.emplace(m_loop, m_sockets, Manager(), m_engCmd, m_msCmd, m_hub, &m_downloads, *m_filter);
    // The callback records each frame's camera, sequence and length. Init must succeed here, which
    // the second-Init test relies on.
    ASSERT_TRUE(m_engine->Init(NULL_HWND, [this](MediaFrame* pFrame) {
      delivered.push_back({pFrame->ulCameraID, pFrame->usSeq, pFrame->ulLen});
    }));
    // Drops notifications left from setup, so each test counts only its own.
    m_notes.seen.clear();
  }
  void TearDown() override {
    m_engine.reset();
    m_filter.reset();
  }
  void Feed(size_t nRow, std::vector<uint8_t> data, uint32_t dwFromIP = CAMERA_IP) {
    SocketGroup* pGroup = m_engine->Group(nRow);
    ASSERT_NE(pGroup, nullptr);
    // Calls ReceiveData directly, as if the row's socket had read the datagram from dwFromIP at
    // port 9000.
    m_engine->ReceiveData(data.data(), int(data.size()), dwFromIP, 9000, pGroup, pGroup->uBaseMsg);
  }
  // Acknowledgements sent (envelopes 0x44): the sequences and the continuous acknowledgement.
  std::vector<std::pair<std::vector<uint32_t>, uint32_t>> Acks() const {
    std::vector<std::pair<std::vector<uint32_t>, uint32_t>> acks;
    for (const SentEnvelope& e : m_envelopes.sent) {
      if (e.byCode != 0x44) continue;
      auto word = [&](size_t n) {
        const uint8_t* p = e.body.data() + 16 + 4 * n;
        return uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3];
      };
      std::vector<uint32_t> seqs;
      for (uint32_t i = 0; i < word(0); ++i) seqs.push_back(word(1 + i));
      acks.push_back({seqs, word(1 + word(0))});
    }
    return acks;
  }

  std::optional<CMediaDataValid> m_filter;
  std::optional<CEngMedia> m_engine;
  std::vector<Delivered> delivered;
  CPositionSink m_positions;
};

}  // namespace

TEST_F(EngMediaTest, LiveFramesReachTheCallbackOnlyForTheSelectedCamera) {
  const struct {
    const char* pszName;
    uint32_t dwSelect;  // 0: nothing selected
    uint32_t enPlayType;
    uint32_t dwFrom;
    bool bDelivered;
    const char* pszLog;
  } cases[] = {
      {"the selected camera", CAM_A, PT_REALTIME, CAM_A, true, "CEngMedia::ReceiveData: end }"},
      {"another camera", CAM_B, PT_REALTIME, CAM_A, false, "CEngMedia::ReceiveData: end } != ulCameraID:"},
      {"nothing selected", 0, 0, CAM_A, false, "CEngMedia::ReceiveData: end } pDevice == NULL"},
      {"selected for playback", CAM_A, PT_SD_CARD_PLAYBACK, CAM_A, false,
       "CEngMedia::ReceiveData: end } != GetSelectedPlayType():2"},
      {"a camera not in the camera list", CAM_A, PT_REALTIME, CAM_UNKNOWN, false,
       "CEngMedia::ReceiveData: end } !pItem"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszName);
    // Each case clears the selection first and checks both the delivery and the log line that
    // names why a frame was dropped.
    Manager().CancelSelectDevice();
    if (c.dwSelect != 0) Manager().SelectDevice(c.dwSelect, SINGLE, c.enPlayType);
    delivered.clear();
    CLogCapture log(5);
    Feed(ROW_LIVE_UNICAST, VideoFrame(c.dwFrom, 77));
    EXPECT_EQ(delivered.size(), c.bDelivered ? 1u : 0u);
    if (c.bDelivered) {
      EXPECT_EQ(delivered[0].usSeq, 77);
    }
    EXPECT_TRUE(log.Contains(c.pszLog)) << log.Text();
  }
}

TEST_F(EngMediaTest, ACameraWithAChangedAddressIsAskedForItsStreamAgain) {
  Manager().SelectDevice(CAM_A, SINGLE, PT_REALTIME);
  CameraItem* pItem = m_engCmd.FindItemById(CAM_A, false);
  ASSERT_NE(pItem, nullptr);
  ASSERT_NE(pItem->bReachedByUnicast, 0u);  // a unicast frame is always expected of it
  Feed(ROW_LIVE_UNICAST, VideoFrame(CAM_A));
  m_loop.RunUntil([] { return false; }, 50);
  // Discards the requests sent so far, so the later count covers only the changed-address case.
  CameraRequests();
  pItem->bChangeIp = 1;
  Feed(ROW_LIVE_UNICAST, VideoFrame(CAM_A));  // the same way as before: nothing asked
  EXPECT_EQ(pItem->bChangeIp, 1u);
  // With the flag set, a multicast frame from a camera expected to send by unicast clears the flag
  // and asks for the stream again.
  Feed(ROW_LIVE_MULTICAST, VideoFrame(CAM_A));  // now by multicast
  EXPECT_EQ(pItem->bChangeIp, 0u);
  EXPECT_EQ(delivered.size(), 3u) << "delivered either way";
  m_loop.RunUntil([] { return false; }, 100);
  const std::vector<std::string> requests = CameraRequests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(uint8_t(requests[0][1]), 0x41) << "start media";
  // The last byte of the start-media body is 0 here for live, where the download request earlier
  // in this document had 1.
  EXPECT_EQ(uint8_t(requests[0][COMMAND_HEADER_SIZE + 23]), 0) << "live stream kind";
  // Back to unicast: expected of a camera reached by unicast, so nothing is asked even with the flag.
  pItem->bChangeIp = 1;
  Feed(ROW_LIVE_UNICAST, VideoFrame(CAM_A));
  EXPECT_EQ(pItem->bChangeIp, 1u);
}

TEST_F(EngMediaTest, PlaybackFramesCarryTheirPosition) {
  Manager().SelectDevice(CAM_A, SINGLE, PT_SD_CARD_PLAYBACK);
  // Playback datagrams carry a 12-byte prefix: four bytes not checked here, then the two
  // big-endian position words.
  std::vector<uint8_t> prefix = {9, 9, 9, 9};
  PutU32(prefix, 0x01020304);
  PutU32(prefix, 0x0A0B0C0D);
  Feed(ROW_PLAYBACK, Cat({prefix, VideoFrame(CAM_A, 5)}));
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].usSeq, 5);
  ASSERT_EQ(m_notes.Count(DWORD_NOTIFYID_PLAYBACK_POSITION), 1u);
  ASSERT_EQ(m_positions.positions.size(), 1u);
  EXPECT_EQ(m_positions.positions[0], std::make_pair(0x01020304u, 0x0A0B0C0Du));
  // The other playback socket, another camera and a frame shorter than its prefix are dropped.
  CLogCapture log(1);
  Feed(ROW_SECOND_PLAYBACK, Cat({prefix, VideoFrame(CAM_A, 6)}));
  Feed(ROW_PLAYBACK, Cat({prefix, VideoFrame(CAM_B, 7)}));
  // Three bytes are shorter than the prefix, which ends in the catch(...) branch that the log
  // check looks for.
  Feed(ROW_PLAYBACK, {1, 2, 3});
  EXPECT_EQ(delivered.size(), 1u);
  EXPECT_EQ(m_notes.Count(DWORD_NOTIFYID_PLAYBACK_POSITION), 1u);
  EXPECT_TRUE(log.Contains("CEngMedia::ReceiveData: catch(...)"));
}

TEST_F(EngMediaTest, DownloadDatagramsAreFedAndAcknowledged) {
  m_downloads.downloading = {CAM_A};
  DeviceInfo* pDevice = Manager().GetDevice(CAM_A, CAMERA_MASK_VIDEO);
  ASSERT_NE(pDevice, nullptr);
  // With a maximum of 12, each acknowledgement's continuous word reads 11.
  pDevice->stDownloadRecord.SetMaxContinuousAck(12);
  const std::vector<uint8_t> media = VideoFrame(CAM_A, 3, 100);
  const std::vector<uint8_t> big = VideoFrame(CAM_A, 4, 65536 + 10);
  const struct {
    const char* pszName;
    uint16_t usMsVersion;
    std::vector<uint8_t> datagram;
    std::vector<uint32_t> fed;
    const char* pszLog;
  } cases[] = {
      {"two sub-packets",
       3,
       Cat({SubPacket(10, media), SubPacket(11, media)}),
       {10, 11},
       "CEngMedia::ReceiveData: SDDownload id:"},
      {"27 bytes", 3, std::vector<uint8_t>(27, 0), {}, "CEngMedia::ReceiveData: end } SDDownload nLen < 28"},
      {"a sub-packet of 20 bytes",
       3,
       Cat({SubPacket(10, {}, 0), media}),
       {},
       "CEngMedia::ReceiveData: end } SDDownload error unTotalPacketLen:20"},
      {"a second sub-packet longer than the rest",
       3,
       Cat({SubPacket(10, media), SubPacket(11, media, 1)}),
       {10},
       "SDDownload error"},
      {"an unknown media type",
       3,
       SubPacket(10, Cat({MediaHeader(0x41, 0, 1, CAM_A), std::vector<uint8_t>(30, 0)})),
       {},
       "CEngMedia::ReceiveData: end } SDDownload !DecodeMedia"},
      {"version 3 ignores the high length byte", 3, SubPacket(10, media, 0, 1), {10}, "SDDownload id:"},
      {"version 4 adds it", 4, SubPacket(10, big, -65536, 1), {10}, "SDDownload id:"},
  };
  // The cases cover: fewer than 28 bytes, a header-only sub-packet of length 20, a second
  // sub-packet whose length overruns the datagram (only the first is fed), an unknown media type
  // 0x41, and the high length byte.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszName);
    pDevice->usMsVersion = c.usMsVersion;
    m_downloads.fed.clear();
    m_envelopes.sent.clear();
    CLogCapture log(5);
    Feed(ROW_DOWNLOAD, c.datagram);
    std::vector<uint32_t> fed;
    for (const auto& f : m_downloads.fed) fed.push_back(f.uSendSeq);
    EXPECT_EQ(fed, c.fed);
    // Only the cases that log a completed download send an acknowledgement, and it lists exactly
    // the sequences that were fed.
    const bool bComplete = c.pszLog == std::string("CEngMedia::ReceiveData: SDDownload id:") ||
                           c.pszLog == std::string("SDDownload id:");
    if (bComplete) {
      ASSERT_EQ(Acks().size(), 1u);
      EXPECT_EQ(Acks()[0].first, c.fed);
      EXPECT_EQ(Acks()[0].second, 11u) << "the continuous acknowledgement minus 1";
    } else {
      EXPECT_TRUE(Acks().empty()) << "a malformed datagram acknowledges nothing";
    }
    EXPECT_TRUE(log.Contains(c.pszLog)) << log.Text();
  }
  // What the download manager is given of a sub-packet.
  m_downloads.fed.clear();
  // For version 4, the last case left the high length byte active; the sub-packet here has none,
  // so the same bytes are read.
  Feed(ROW_DOWNLOAD, SubPacket(21, media));
  ASSERT_EQ(m_downloads.fed.size(), 1u);
  EXPECT_EQ(m_downloads.fed[0], (CFakeDownloads::Fed{CAM_A, 21, 1700000021, uint32_t(media.size()), 3}));
  // A camera that is not downloading.
  m_downloads.downloading.clear();
  m_downloads.fed.clear();
  Feed(ROW_DOWNLOAD, SubPacket(22, media));
  // A camera missing from the downloading list gets nothing fed.
  EXPECT_TRUE(m_downloads.fed.empty());
}

// What the network may send during a download that must neither reach a task nor be acknowledged,
// nor switch the log off: each is counted as malformed and dropped.
TEST_F(EngMediaTest, DownloadDatagramsAreCheckedAgainstTheirCamera) {
  DeviceInfo* pDevice = Manager().GetDevice(CAM_A, CAMERA_MASK_VIDEO);
  ASSERT_NE(pDevice, nullptr);
  ASSERT_EQ(pDevice->dwIP, CAMERA_IP);
  pDevice->stDownloadRecord.SetMaxContinuousAck(12);
  const std::vector<uint8_t> mediaA = VideoFrame(CAM_A, 3, 100), mediaB = VideoFrame(CAM_B, 3, 100);
  const struct {
    const char* pszName;
    std::vector<uint32_t> downloading;
    uint32_t dwFromIP;
    std::vector<uint8_t> datagram;
    std::vector<uint32_t> fed;
    std::vector<uint32_t> acked;
    uint64_t nMalformed;
  } cases[] = {
      {"from the camera", {CAM_A}, CAMERA_IP, SubPacket(10, mediaA), {10}, {10}, 0},
      {"from another address", {CAM_A}, CAMERA_IP + 1, SubPacket(10, mediaA), {}, {}, 1},
      {"a sub-packet of another camera in the datagram",
       {CAM_A, CAM_B},
       CAMERA_IP,
       Cat({SubPacket(10, mediaA), SubPacket(11, mediaB), SubPacket(12, mediaA)}),
       {10, 12},
       {10, 12},
       1},
      {"a downloading id with no camera record",
       {CAM_UNKNOWN},
       CAMERA_IP,
       SubPacket(10, VideoFrame(CAM_UNKNOWN, 3, 100)),
       {},
       {},
       1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszName);
    m_downloads.downloading = c.downloading;
    m_downloads.fed.clear();
    m_envelopes.sent.clear();
    // Compares the malformed total's increase rather than its value, since the counter runs across
    // cases.
    const uint64_t nBefore = m_engine->Malformed().Total();
    CLogCapture log(5);
    Feed(ROW_DOWNLOAD, c.datagram, c.dwFromIP);
    std::vector<uint32_t> fed;
    for (const auto& f : m_downloads.fed) fed.push_back(f.uSendSeq);
    EXPECT_EQ(fed, c.fed);
    if (c.acked.empty()) {
      EXPECT_TRUE(Acks().empty());
    } else {
      ASSERT_EQ(Acks().size(), 1u);
      EXPECT_EQ(Acks()[0].first, c.acked);
    }
    EXPECT_EQ(m_engine->Malformed().Total() - nBefore, c.nMalformed);
    // The line must still be captured after the datagram, so a rejected datagram never switches
    // logging off.
    VLOG(1, "still logging");
    EXPECT_TRUE(log.Contains("still logging")) << "the log stays on";
  }
  // A frame the task refuses is not acknowledged: the camera sends it again.
  m_downloads.downloading = {CAM_A};
  // The task refuses sequence 11, so only 10 is acknowledged and the camera is left to resend 11.
  m_downloads.uRefusedSeq = 11;
  m_envelopes.sent.clear();
  Feed(ROW_DOWNLOAD, Cat({SubPacket(10, mediaA), SubPacket(11, mediaA)}));
  ASSERT_EQ(Acks().size(), 1u);
  EXPECT_EQ(Acks()[0].first, std::vector<uint32_t>{10});
}

TEST_F(EngMediaTest, ASecondInitChangesNothing) {
  bool bSecondCalled = false;
  // A second Init fails and keeps the first callback.
  EXPECT_FALSE(m_engine->Init(NULL_HWND, [&](MediaFrame*) { bSecondCalled = true; }));
  Manager().SelectDevice(CAM_A, SINGLE, PT_REALTIME);
  Feed(ROW_LIVE_UNICAST, VideoFrame(CAM_A));
  EXPECT_EQ(delivered.size(), 1u);
  EXPECT_FALSE(bSecondCalled);
}

TEST_F(EngMediaTest, SegmentsOnLoopbackReachTheCallback) {
  Manager().SelectDevice(CAM_A, SINGLE, PT_REALTIME);
  std::vector<uint8_t> frame = VideoFrame(CAM_A, 300, 5000);
  // Another camera's frame from another sender: the filter refuses it before the engine sees it.
  std::vector<uint8_t> other = VideoFrame(CAM_B, 301, 100);
  // Two senders on the same address but on ports 9100 and 9101, so the engine keeps a health
  // record for each.
  CPeerSocket camera(CAMERA_IP, 9100), otherCamera(CAMERA_IP, 9101);
  for (const std::string& d : Segments(1, std::string(other.begin(), other.end())))
    ASSERT_TRUE(otherCamera.Send(d, LOCAL_IP, 8103));
  for (const std::string& d : Segments(2, std::string(frame.begin(), frame.end())))
    ASSERT_TRUE(camera.Send(d, LOCAL_IP, 8103));
  // No capture receiver feeds the socket: it reads its datagrams at once.
  ASSERT_TRUE(m_loop.RunUntil([&] { return !delivered.empty(); }, 5000));
  ASSERT_EQ(delivered.size(), 1u);
  EXPECT_EQ(delivered[0].usSeq, 300);
  // ulLen excludes the 8-byte media header: 5008 − 8 = 5000.
  EXPECT_EQ(delivered[0].ulLen, frame.size() - 8);
  // One health record per sender: the frame of camera A delivered, camera B's refused.
  std::vector<StreamHealth> health = m_engine->GetStreamHealth();
  ASSERT_EQ(health.size(), 2u);
  // Sorting by sender port puts camera A's record (9100) before camera B's (9101).
  std::sort(health.begin(), health.end(),
            [](const auto& a, const auto& b) { return a.usSenderPort < b.usSenderPort; });
  for (const StreamHealth& h : health) {
    EXPECT_EQ(h.dwSenderIp, CAMERA_IP);
    EXPECT_EQ(h.enRole, StreamRole::Live);
  }
  EXPECT_EQ(health[0].ulFramesDelivered, 1u);
  // One frame in the window gives a frame rate of 1 and a bit rate of 5008 × 8 = 40064.
  EXPECT_EQ(health[0].uFrameRate, 1u);
  EXPECT_EQ(health[0].uBitRate, frame.size() * 8);
  EXPECT_EQ(health[1].ulFramesDelivered, 0u);
  EXPECT_EQ(health[1].ulFramesLost[size_t(MediaDrop::RefusedByFilter)], 1u);
}
