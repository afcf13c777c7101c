// The reliable layer in virtual time: resends, the drop after the fourth send, one request in
// flight per camera, queue order, acknowledgements both ways and repeated answers.
#include "MSCmdTestSupport.h"
#include "net/ParserException.h"

namespace {
constexpr uint32_t CAM_A = 0x0A0B0C0D;
constexpr uint32_t CAM_B = 0x01020304;
// A record-finish answer: the smallest packet that raises an event.
const std::vector<uint8_t> FINISH = Hex("B0 40 0001 0001 0000 0002 0000 00000000");

class MSCmdTransferTest : public ::testing::Test {
 protected:
  std::vector<uint8_t> Seq(uint32_t dwSeq) {
    return {uint8_t(dwSeq >> 24), uint8_t(dwSeq >> 16), uint8_t(dwSeq >> 8), uint8_t(dwSeq)};
  }
  void Ack(uint32_t dwCamera, uint32_t dwSeq) {
    std::vector<uint8_t> body = Seq(dwSeq);
    m_engine.OnTransferAck(body.data(), body.size(), dwCamera);
  }
  void Answer(uint32_t dwCamera, uint32_t dwSeq, const std::vector<uint8_t>& packet = FINISH) {
    std::vector<uint8_t> body = Concat(Seq(dwSeq), packet);
    m_engine.OnReliablePacket(body.data(), body.size(), dwCamera);
  }
  // Request codes (packet byte 1) of the reliable envelopes sent to a camera, in order.
  std::vector<uint8_t> Codes(uint32_t dwCamera) {
    std::vector<uint8_t> codes;
    for (const SentEnvelope& e : m_recorder.sent)
      if (e.byCode == 0x59 && e.dwDVIPID == dwCamera) codes.push_back(e.body.at(5));
    return codes;
  }
  using Sends = std::vector<std::pair<uint32_t, uint64_t>>;

  CVirtualEventLoop m_loop;  // starts at 1,000,000 ms
  const uint64_t T0 = m_loop.NowMs();
  CEnvelopeRecorder m_recorder{m_loop};
  CMSCmd m_engine{m_loop, m_recorder};
  CMSEventSink m_sink{m_loop, m_engine};
};
}  // namespace

TEST_F(MSCmdTransferTest, UnansweredRequestIsResentAfterMoreThan800MsAndDroppedAfterTheFourthSend) {
  m_engine.SendGetRecDate(CAM_A);
  for (int i = 0; i < 8; ++i) {
    m_loop.Advance(800);
    m_engine.Pump();  // exactly 800 ms after a send: not yet
    m_loop.Advance(1);
    m_engine.Pump();
  }
  EXPECT_EQ(m_recorder.ReliableSends(CAM_A), (Sends{{1, T0}, {1, T0 + 801}, {1, T0 + 1602}, {1, T0 + 2403}}));
  EXPECT_EQ(m_engine.PendingCount(CAM_A), 0u);
  EXPECT_TRUE(m_sink.events.empty()) << "a dropped request is reported to nobody";
}

TEST_F(MSCmdTransferTest, PumpTimerOfOneSecondRepeatsTheHeadThenTheNextRequestGoesOut) {
  struct CPumpTimer final : IMessageTarget {
    explicit CPumpTimer(CMSCmd& engine) : m_engine(engine) {}
    LRESULT OnMessage(HWND, UINT uMsg, WPARAM, LPARAM) override {
      if (uMsg == WM_TIMER) m_engine.Pump();
      return 0;
    }
    CMSCmd& m_engine;
  } timer(m_engine);
  m_loop.SetTimer(m_loop.CreateWindow(&timer), 10, 1000);

  m_engine.SendGetRecDate(CAM_A);
  m_engine.SendGetRecHour(CAM_A, 20261215);
  m_loop.Advance(10000);
  // The fourth send drops the head; the next request goes out at the following tick.
  EXPECT_EQ(m_recorder.ReliableSends(CAM_A), (Sends{{1, T0},
                                                    {1, T0 + 1000},
                                                    {1, T0 + 2000},
                                                    {1, T0 + 3000},
                                                    {2, T0 + 4000},
                                                    {2, T0 + 5000},
                                                    {2, T0 + 6000},
                                                    {2, T0 + 7000}}));
  EXPECT_EQ(Codes(CAM_A), (std::vector<uint8_t>{0x21, 0x21, 0x21, 0x21, 0x14, 0x14, 0x14, 0x14}));
}

TEST_F(MSCmdTransferTest, OneRequestInFlightPerCameraAndQueueOrderKept) {
  m_engine.SendGetRecDate(CAM_A);
  m_engine.SendGetRecHour(CAM_A, 20261215);
  m_engine.SendGetRecMinute(CAM_A, 20261215, 8);
  m_engine.SendGetRecTime(CAM_B);  // another camera is not held up
  EXPECT_EQ(m_recorder.ReliableSends(CAM_A), (Sends{{1, T0}}));
  EXPECT_EQ(m_recorder.ReliableSends(CAM_B), (Sends{{1, T0}}));
  EXPECT_EQ(m_engine.PendingCount(CAM_A), 3u);

  m_loop.Advance(100);
  Ack(CAM_A, 1);  // the next request goes out at once
  m_loop.Advance(801);
  Ack(CAM_A, 1);  // not the head's sequence: removes nothing, but pumps (the head is due)
  EXPECT_EQ(m_engine.PendingCount(CAM_A), 2u);
  m_loop.Advance(100);
  Ack(CAM_A, 2);
  EXPECT_EQ(m_recorder.ReliableSends(CAM_A), (Sends{{1, T0}, {2, T0 + 100}, {2, T0 + 901}, {3, T0 + 1001}}));
  EXPECT_EQ(Codes(CAM_A), (std::vector<uint8_t>{0x21, 0x14, 0x14, 0x16}));
  Ack(CAM_A, 3);
  EXPECT_EQ(m_engine.PendingCount(CAM_A), 0u);
  EXPECT_EQ(m_engine.PendingCount(CAM_B), 1u);
}

TEST_F(MSCmdTransferTest, AckOfACameraWithoutPendingRequestsDoesNotPump) {
  m_engine.SendGetRecDate(CAM_A);
  m_loop.Advance(801);
  Ack(CAM_B, 1);  // never sent anything
  EXPECT_EQ(m_recorder.ReliableSends(CAM_A).size(), 1u);
  m_engine.SendGetRecDate(CAM_B);  // its pump repeats CAM_A's head
  Ack(CAM_B, 1);
  m_loop.Advance(801);
  Ack(CAM_B, 1);  // CAM_B's queue is empty now
  EXPECT_EQ(m_recorder.ReliableSends(CAM_A).size(), 2u);
}

TEST_F(MSCmdTransferTest, TickCountBelow800HoldsTheFirstSendUntilThePump) {
  CVirtualEventLoop early(500);
  CEnvelopeRecorder recorder(early);
  CMSCmd engine(early, recorder);
  engine.SendGetRecDate(CAM_A);
  EXPECT_TRUE(recorder.sent.empty());
  early.Advance(301);
  engine.Pump();
  EXPECT_EQ(recorder.ReliableSends(CAM_A), (Sends{{1, 801}}));
}

TEST_F(MSCmdTransferTest, AnswersAreAcknowledgedAlwaysAndHandledOnce) {
  // A camera that was never asked: acknowledged, not handled.
  Answer(CAM_B, 7);
  ASSERT_EQ(m_recorder.sent.size(), 1u);
  EXPECT_EQ(m_recorder.sent[0].byCode, 0xD9);
  EXPECT_EQ(m_recorder.sent[0].dwDVIPID, CAM_B);
  EXPECT_EQ(m_recorder.sent[0].body, Hex("00000007"));
  EXPECT_TRUE(m_sink.events.empty());

  m_engine.SendGetRecDate(CAM_A);
  Answer(CAM_A, 0xFFFFFFFF);  // equals the initial last sequence: taken for a repeat
  Answer(CAM_A, 1);
  Answer(CAM_A, 1);  // repeat
  Answer(CAM_A, 2);
  Answer(CAM_A, 1);  // not the last one any more: handled
  EXPECT_EQ(m_sink.events.size(), 3u);
  std::vector<std::vector<uint8_t>> acks;
  for (const SentEnvelope& e : m_recorder.sent)
    if (e.byCode == 0xD9 && e.dwDVIPID == CAM_A) acks.push_back(e.body);
  EXPECT_EQ(acks, (std::vector<std::vector<uint8_t>>{Hex("FFFFFFFF"), Hex("00000001"), Hex("00000001"),
                                                     Hex("00000002"), Hex("00000001")}));
  for (const MSEvent& e : m_sink.events) EXPECT_EQ(e.dwDVIPID, CAM_A);
}

TEST_F(MSCmdTransferTest, EnvelopesAreRoutedByCodeAndShortSequencesThrow) {
  m_engine.SendGetRecDate(CAM_A);
  DatagramContext ctx;
  ctx.dwDVIPID = CAM_A;
  ctx.pBody = FINISH.data();
  ctx.nBodyLength = FINISH.size();
  m_engine.OnEnvelope(ctx, 0xC4);  // a packet without transfer sequence
  EXPECT_EQ(m_sink.events.size(), 1u);
  m_engine.OnEnvelope(ctx, 0x44);  // not an envelope the camera sends
  EXPECT_EQ(m_sink.events.size(), 1u);

  const std::vector<uint8_t> ack = Seq(1);
  ctx.pBody = ack.data();
  ctx.nBodyLength = ack.size();
  m_engine.OnEnvelope(ctx, 0xD9);
  EXPECT_EQ(m_engine.PendingCount(CAM_A), 0u);

  ctx.nBodyLength = 3;
  EXPECT_THROW(m_engine.OnEnvelope(ctx, 0xD9), CParserException);
  EXPECT_THROW(m_engine.OnEnvelope(ctx, 0x59), CParserException);
}

TEST(MSCmdTickWrapTest, ResendsKeepTheirPaceAcrossTheTickCounterWrap) {
  // The first send lies this many ms before the 32-bit millisecond counter wraps; the pump then
  // runs 100 ms later (too early for a resend) and 1000 ms later (due).
  for (const uint64_t before_ms : {900u, 500u}) {
    SCOPED_TRACE(before_ms);
    CVirtualEventLoop loop((uint64_t(1) << 32) - before_ms);
    CEnvelopeRecorder recorder(loop);
    CMSCmd engine(loop, recorder);
    engine.SendGetRecDate(CAM_A);
    loop.Advance(100);
    engine.Pump();
    EXPECT_EQ(recorder.ReliableSends(CAM_A).size(), 1u);
    loop.Advance(900);
    engine.Pump();
    EXPECT_EQ(recorder.ReliableSends(CAM_A).size(), 2u);
  }
}
