// The five record-query answers read from fixture packets, with their length checks, and packets
// that must be ignored (wrong magic, unknown code, short header).
#include <functional>
#include <string>

#include "MSCmdTestSupport.h"

namespace {
// The envelope id stands for the sender and differs from the id inside the bodies, so each check
// can tell which one an event carries.
constexpr uint32_t ENVELOPE_ID = 0x0A0B0C0D;  // camera id of the envelope
constexpr uint32_t BODY_ID = 0x44332211;      // camera id inside the answers
const std::string HEADER_VERSION_0102 = "0001 0001 0000 0102 0000 00000000";
const std::string HOURS = "00 01 03 00 00 00 00 00 1F 00 00 00 00 00 00 00 00 00 00 00 00 00 00 81";
const std::string MINUTES =
    "01 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    "00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 03 FF";

// An answer is the magic byte B0, a one-byte code, the common header and the body; the negative
// cases change one part each and must be ignored.
std::string Packet(const char* pszCode, const std::string& szBody) {
  return "B0 " + std::string(pszCode) + HEADER_VERSION_0102 + szBody;
}

struct AnswerCase {
  const char* pszName;
  std::string szPacket;
  int nEvent;  // -1: ignored
  std::function<void(const MSEvent&)> check;
};

// The check of ignored cases, which never runs since they raise no event.
const std::function<void(const MSEvent&)> kNoCheck = [](const MSEvent&) {};

// Each body length must match its count exactly: extra bytes, fewer entries than the count, or a
// count of FFFFFFFF whose length would overflow all drop the answer; hour answers need exactly 24
// bytes and minute answers 60, and substr(3) removes the first byte with its space.
const AnswerCase kAnswers[] = {
    {"Dates", Packet("22", "44332211 00000002 0135295F 01352960"), MS_EVT_REC_DATE,
     [](const MSEvent& e) {
       EXPECT_EQ(e.wParam, 0u);
       EXPECT_EQ(e.dwDVIPID, BODY_ID);
       EXPECT_EQ(e.dates, (std::vector<uint32_t>{20261215, 20261216}));
     }},
    {"DatesEmpty", Packet("22", "44332211 00000000"), MS_EVT_REC_DATE,
     [](const MSEvent& e) { EXPECT_TRUE(e.dates.empty()); }},
    {"DatesEmptyWithExtraBytes", Packet("22", "44332211 00000000 0135295F"), -1, kNoCheck},
    {"DatesCountTooHigh", Packet("22", "44332211 00000002 0135295F"), -1, kNoCheck},
    {"DatesCountOverflow", Packet("22", "44332211 FFFFFFFF"), -1, kNoCheck},
    {"DatesShort", Packet("22", "44332211"), -1, kNoCheck},
    {"Hours", Packet("15", "44332211 0135295F" + HOURS), MS_EVT_REC_HOUR,
     [](const MSEvent& e) {
       EXPECT_EQ(e.dwDVIPID, BODY_ID);
       EXPECT_EQ(e.hours.dwDate, 20261215u);
       EXPECT_EQ(std::vector<uint8_t>(e.hours.byHours, e.hours.byHours + 24), Hex(HOURS));
       EXPECT_EQ(std::vector<uint8_t>(e.hours.byReserved, e.hours.byReserved + 4),
                 std::vector<uint8_t>(4, 0));
     }},
    {"HoursShort", Packet("15", "44332211 0135295F" + HOURS.substr(3)), -1, kNoCheck},
    {"HoursLong", Packet("15", "44332211 0135295F" + HOURS + "00"), -1, kNoCheck},
    {"Minutes", Packet("17", "44332211 0135295F 00000008" + MINUTES), MS_EVT_REC_MINUTE,
     [](const MSEvent& e) {
       EXPECT_EQ(e.dwDVIPID, BODY_ID);
       EXPECT_EQ(e.minutes.dwDate, 20261215u);
       EXPECT_EQ(e.minutes.dwHour, 8u);
       EXPECT_EQ(std::vector<uint8_t>(e.minutes.byMinutes, e.minutes.byMinutes + 60), Hex(MINUTES));
     }},
    {"MinutesShort", Packet("17", "44332211 0135295F 00000008" + MINUTES.substr(3)), -1, kNoCheck},
    {"RecordFinish", Packet("40", "01020304"), MS_EVT_RECORD_FINISH,
     [](const MSEvent& e) {
       // RecordFinish takes its camera id from the envelope, not from its four-byte body.
       EXPECT_EQ(e.wParam, 0u);
       EXPECT_EQ(e.lParam, static_cast<LPARAM>(ENVELOPE_ID));
     }},
    {"TimeRange", Packet("13", "00000002 44332211 6B0E0E00 7FE81780 01020304 00000001 00000002"),
     MS_EVT_REC_TIME_RANGE,
     [](const MSEvent& e) {
       EXPECT_EQ(e.wParam, 0x0102u) << "usMsVersion of the answer header";
       // Entries follow the count as three words each, id, start and end, so a count of 2 needs 24
       // bytes.
       ASSERT_EQ(e.ranges.size(), 2u);
       EXPECT_EQ(e.ranges[0].dwDVIPID, BODY_ID);
       EXPECT_EQ(e.ranges[0].dwStartTime, 1796083200u);
       EXPECT_EQ(e.ranges[0].dwEndTime, 2145916800u);
       EXPECT_EQ(e.ranges[1].dwDVIPID, 0x01020304u);
       EXPECT_EQ(e.ranges[1].dwEndTime, 2u);
     }},
    {"TimeRangeEmpty", Packet("13", "00000000"), MS_EVT_REC_TIME_RANGE,
     [](const MSEvent& e) { EXPECT_TRUE(e.ranges.empty()); }},
    {"TimeRangeCountTooHigh", Packet("13", "00000002 44332211 6B0E0E00 7FE81780"), -1, kNoCheck},
    {"TimeRangeShort", Packet("13", "0000"), -1, kNoCheck},
    {"WrongMagic", "B1 22" + HEADER_VERSION_0102 + "44332211 00000000", -1, kNoCheck},
    {"UnknownCode", Packet("23", "44332211 00000000"), -1, kNoCheck},
    {"ShortHeader", "B0 22 0001 0001 0000 0102 0000 000000", -1, kNoCheck},
    {"Empty", "", -1, kNoCheck},
};

// Members are built in declaration order, each from those above it, so the order must stay.
class MSCmdAnswerTest : public ::testing::TestWithParam<AnswerCase> {
 protected:
  CVirtualEventLoop m_loop;
  CEnvelopeRecorder m_recorder{m_loop};
  CMSCmd m_engine{m_loop, m_recorder};
  CMSEventSink m_sink{m_loop, m_engine};
};
}  // namespace

// The packet goes straight to OnEnvelope as a datagram body from ENVELOPE_ID.
TEST_P(MSCmdAnswerTest, ReadWithoutTransferSequence) {
  const std::vector<uint8_t> packet = Hex(GetParam().szPacket);
  DatagramContext ctx;
  ctx.pBody = packet.data();
  ctx.nBodyLength = packet.size();
  ctx.dwDVIPID = ENVELOPE_ID;
  m_engine.OnEnvelope(ctx, 0xC4);
  // An ignored packet must raise no event at all.
  if (GetParam().nEvent < 0) {
    EXPECT_TRUE(m_sink.events.empty());
    return;
  }
  ASSERT_EQ(m_sink.events.size(), 1u);
  EXPECT_EQ(m_sink.events[0].byEvent, GetParam().nEvent);
  GetParam().check(m_sink.events[0]);
}

TEST_P(MSCmdAnswerTest, ReadBehindATransferSequence) {
  m_engine.SendGetRecDate(ENVELOPE_ID);  // only cameras that were asked are handled
  // The same packet behind a four-byte transfer sequence word, as a reliable packet arrives.
  const std::vector<uint8_t> body = Concat(Hex("00000001"), Hex(GetParam().szPacket));
  m_engine.OnReliablePacket(body.data(), body.size(), ENVELOPE_ID);
  ASSERT_EQ(m_sink.events.size(), GetParam().nEvent < 0 ? 0u : 1u);
  if (GetParam().nEvent >= 0) GetParam().check(m_sink.events[0]);
}

// Each case is named by its pszName in the test output.
INSTANTIATE_TEST_SUITE_P(Fixtures, MSCmdAnswerTest, ::testing::ValuesIn(kAnswers),
                         [](const ::testing::TestParamInfo<AnswerCase>& param) {
                           return std::string(param.param.pszName);
                         });
