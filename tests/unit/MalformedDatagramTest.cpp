// Malformed datagrams sent over loopback to every engine: each is dropped and counted once under
// its engine and reason, and the counters are written to the log at level 2, rate-limited.
#include <functional>
#include <optional>
#include <string>

#include "DeviceManagerTestSupport.h"
#include "LogCapture.h"
#include "MediaTestSupport.h"
#include "media/EngMedia.h"
#include "media/MediaDataValid.h"

using namespace dmtest;
using namespace mediatest;

namespace {

// The camera is discovered in SetUp, and its id is written into every online datagram, so the
// engines take the datagrams as coming from a known camera.
constexpr uint32_t CAM = 0x0A0B0C01;
constexpr uint16_t SENDER_PORT = 9100;
constexpr uint16_t LIVE_UNICAST_PORT = 8103;

// The search resumes one character after each match, so overlapping matches are counted too.
size_t Occurrences(const std::string& szText, const std::string& szPart) {
  size_t n = 0;
  for (size_t i = szText.find(szPart); i != std::string::npos; i = szText.find(szPart, i + 1)) ++n;
  return n;
}

// Builds the string from a byte list, so zero bytes stay in, where a string literal would end at
// them.
std::string Bytes(std::initializer_list<uint8_t> bytes) { return std::string(bytes.begin(), bytes.end()); }

// An online datagram of the camera with the given code and body.
std::string Online(uint8_t byCode, const std::string& szBody) {
  // The body's bytes go to Datagram unchanged, addressed from CAM.
  return Datagram(byCode, CAM, std::vector<uint8_t>(szBody.begin(), szBody.end()));
}

// An offline answer: group code, answer code, zeros to the end of the 16-byte header, the body.
std::string Offline(uint8_t byGroup, uint8_t byCode, const std::string& szBody) {
  // Sixteen zero bytes with the first two replaced; the body is appended after them unchanged.
  std::string d(16, '\0');
  d[0] = char(byGroup);
  d[1] = char(byCode);
  return d + szBody;
}

// A record-query packet: 16-byte header with the magic and the answer code, then the body.
std::string RecordPacket(uint8_t byMagic, uint8_t byCode, const std::string& szBody) {
  std::string p(16, '\0');
  p[0] = char(byMagic);
  p[1] = char(byCode);
  return p + szBody;
}

// A live media frame of the camera with the given media type byte.
std::string MediaFrameOf(uint8_t byType) {
  // Four bytes led by the type, then the camera id's four bytes in memory order, then 40 filler
  // bytes.
  std::string f = Bytes({byType, 1, 0, 7});
  f.append(reinterpret_cast<const char*>(&CAM), 4);  // the id's wire bytes
  return f + std::string(40, 'Z');
}

class MalformedDatagramTest : public DeviceManagerTest {
 protected:
  // The record envelope sink hands record-query envelopes from the online engine to m_records
  // along with their code; this is how the record-query cases reach CMSCmd. The filter is made
  // before the media engine because the engine is given a reference to it.
  void SetUp() override {
    DeviceManagerTest::SetUp();
    m_engCmd.SetRecordEnvelopeSink(
        [this](const DatagramContext& ctx) { m_records.OnEnvelope(ctx, ctx.byCode); });
    Start(true);
    ASSERT_TRUE(DiscoverOverNetwork(CAM, "Porch", 0x03));
    Manager().SelectDevice(CAM, SINGLE, PT_REALTIME);  // live media is wanted
    m_filter.emplace(Manager(), &m_downloads);
    m_media.emplace(m_loop, m_sockets, Manager(), m_engCmd, m_msCmd, m_hub, &m_downloads, *m_filter);
    ASSERT_TRUE(m_media->Init(NULL_HWND, [](MediaFrame*) {}));
    ASSERT_TRUE(m_sender.IsBound());
    // A socket reads itself from 5 s after its first datagram: spend that on the ports used here.
    for (uint16_t usPort : {CEngOffCmd::UNICAST_PORT, LIVE_UNICAST_PORT})
      m_sender.Send("warm-up", LOCAL_IP, usPort);
    // The predicate never holds, so this only lets the loop run to its limit, delivering the
    // warm-up datagrams before time moves on.
    m_loop.RunUntil([] { return false; }, 100);
    m_loop.Advance(5000);
    m_loop.RunUntil([] { return false; }, 50);
  }
  void TearDown() override {
    // The media engine is destroyed first because it refers to the filter.
    m_media.reset();
    m_filter.reset();
  }

  // The sum of all four engines' counters lets each case check that a datagram was counted once in
  // all, not once per engine.
  uint64_t Total() const {
    return m_engCmd.Malformed().Total() + m_engOffCmd.Malformed().Total() + m_records.Malformed().Total() +
           m_media->Malformed().Total();
  }

  // Sends its envelopes through m_engCmd.
  CMSCmd m_records{m_loop, m_engCmd};
  std::optional<CMediaDataValid> m_filter;
  std::optional<CEngMedia> m_media;
  CPeerSocket m_sender{CAMERA_IP, SENDER_PORT};
};

}  // namespace

TEST_F(MalformedDatagramTest, EachDroppedDatagramIsCountedUnderItsEngineAndReason) {
  using R = MalformedReason;
  // Each engine's counters sit behind a function so that the case table can name one. m_media is
  // read only when the function is called, after SetUp has made it.
  const std::function<const CMalformedCounters&()> online = [this]() -> const CMalformedCounters& {
    return m_engCmd.Malformed();
  };
  const std::function<const CMalformedCounters&()> offline = [this]() -> const CMalformedCounters& {
    return m_engOffCmd.Malformed();
  };
  const std::function<const CMalformedCounters&()> records = [this]() -> const CMalformedCounters& {
    return m_records.Malformed();
  };
  const std::function<const CMalformedCounters&()> media = [this]() -> const CMalformedCounters& {
    return m_media->Malformed();
  };
  // Record-query datagrams also arrive on the online port, wrapped in envelope 0xC4 or 0xD9.
  const uint16_t ONLINE = CEngCmd::PLAIN_UNICAST_PORT, OFFLINE = CEngOffCmd::UNICAST_PORT;
  const struct {
    const char* pszName;
    uint16_t usPort;
    std::string szDatagram;
    // counters refers to the named functions above, which outlive the table.
    const std::function<const CMalformedCounters&()>& counters;
    MalformedReason enReason;
  } cases[] = {
      {"online: not the command magic", ONLINE, std::string(20, 'x'), online, R::Envelope},
      {"online: shorter than the header", ONLINE, Online(0x89, "").substr(0, 9), online, R::Short},
      {"online: version answer cut short", ONLINE, Online(0x89, "1.0"), online, R::Short},
      {"online: unknown command code", ONLINE, Online(0x7E, std::string(8, '\0')), online, R::UnknownCommand},
      {"online: unknown viewer report", ONLINE, Online(0x08, Bytes({2, 0, 0, 0x12, 0x34, 0x56, 0x78})),
       online, R::BadSubPacket},
      {"offline: wrong group code", OFFLINE, Offline(0x70, 0x81, ""), offline, R::Envelope},
      {"offline: shorter than the header", OFFLINE, Bytes({0x80, 0x81, 0, 0}), offline, R::Short},
      {"offline: network answer cut short", OFFLINE, Offline(0x80, 0x81, "SER"), offline, R::Short},
      {"offline: unknown answer code", OFFLINE, Offline(0x80, 0x7F, ""), offline, R::UnknownCommand},
      {"record query: wrong magic", ONLINE, Online(0xC4, RecordPacket(0xA0, 0x22, "")), records, R::Envelope},
      {"record query: unknown answer code", ONLINE, Online(0xC4, RecordPacket(0xB0, 0x77, "")), records,
       R::UnknownCommand},
      {"record query: packet shorter than its header", ONLINE, Online(0xC4, "\xB0\x22"), records, R::Short},
      {"record query: acknowledgement without its sequence", ONLINE, Online(0xD9, "\x01"), records, R::Short},
      {"media: shorter than a segment header", LIVE_UNICAST_PORT, "tiny", media, R::Short},
      {"media: segment above 1280 bytes", LIVE_UNICAST_PORT, Segment(0, 9, 0, std::string(1400, 'S')), media,
       R::Oversized},
      {"media: frame of an unknown media type", LIVE_UNICAST_PORT, Segment(0, 10, 0, MediaFrameOf(0x91)),
       media, R::BadSubPacket},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pszName);
    // Counts from earlier cases remain, so before-values are taken for each case.
    const uint64_t ulBefore = c.counters().Count(c.enReason);
    const uint64_t ulTotalBefore = Total();
    ASSERT_TRUE(m_sender.Send(c.szDatagram, LOCAL_IP, c.usPort));
    // Waits up to 2000 for any engine's total to move.
    EXPECT_TRUE(m_loop.RunUntil([&] { return Total() != ulTotalBefore; }, 2000));
    // Runs a little longer so that a second, late count would show in the checks below.
    m_loop.RunUntil([] { return false; }, 20);
    EXPECT_EQ(c.counters().Count(c.enReason), ulBefore + 1) << c.counters().Text();
    EXPECT_EQ(Total(), ulTotalBefore + 1) << "counted once, under one engine";
  }
}

TEST(MalformedCountersTest, ChangesAreLoggedAtLevelTwoAtMostOncePerTenSeconds) {
  // Captures the log at level 2, the level the counters write at.
  CLogCapture log(2);
  {
    // The name given here starts every line the counters write.
    CMalformedCounters counters("CTestEngine");
    // The first change is written at once, with the counts so far.
    counters.Add(MalformedReason::Short, 1000);
    EXPECT_EQ(Occurrences(log.Text(), "CTestEngine: malformed datagrams dropped: short 1"), 1u) << log.Text();
    counters.Add(MalformedReason::Envelope, 5000);
    counters.Add(MalformedReason::Envelope, 10999);
    // Both changes fall within 10 s of the line written at 1000, so no new line is written.
    EXPECT_EQ(Occurrences(log.Text(), "CTestEngine: malformed"), 1u) << "within 10 s of the last line";
    // 11000 is exactly 10 s after the last line, which is enough. The new line carries every count
    // so far, in the order envelope, short, oversized.
    counters.Add(MalformedReason::Oversized, 11000);
    EXPECT_EQ(
        Occurrences(log.Text(), "CTestEngine: malformed datagrams dropped: envelope 2, short 1, oversized 1"),
        1u)
        << log.Text();
    // This change comes 1000 ms after the last line, so it is held back.
    counters.Add(MalformedReason::Short, 12000);
    EXPECT_EQ(counters.Total(), 5u);
    EXPECT_EQ(counters.Count(MalformedReason::Short), 2u);
  }
  // The held change appears only once the counters are destroyed at the end of the block.
  EXPECT_EQ(
      Occurrences(log.Text(), "CTestEngine: malformed datagrams dropped: envelope 2, short 2, oversized 1"),
      1u)
      << "the last change is written when the counters go";
}
