// Every record-query request byte for byte: header, body and the envelope that carries it.
#include <functional>

#include "MSCmdTestSupport.h"

namespace {
// Four distinct bytes let the expected packets show the id's byte order: in the bodies that carry
// it, the id appears as 44332211, most significant byte first.
constexpr uint32_t CAMERA_ID = 0x44332211;
constexpr uint32_t DATE = 20261215;          // 01 35 29 5F
constexpr uint32_t START_TIME = 1796083200;  // 2026-12-01 00:00:00, 6B 0E 0E 00
constexpr uint32_t END_TIME = 2145916800;    // 2038-01-01 00:00:00, 7F E8 17 80

// One parameter of the suite: pszName becomes the test's name, send issues one request on the
// engine under test, and pszPacket is compared after the four-byte transfer sequence the engine
// puts in front of it.
struct RequestCase {
  const char* pszName;
  std::function<void(CMSCmd&)> send;
  const char* pszPacket;  // header and body
};

// Every packet opens with the same 16-byte header: B0, the request code, three 16-bit words and
// two 32-bit words. The body follows after the double space. StopRecordStream, PlayPause,
// PlayResume and NextFrame take the camera id but carry no body, so the id reaches the camera only
// as the envelope's dwDVIPID. In GetRecMinute the hour 23 ends the body as 00000017.
const RequestCase kRequests[] = {
    {"GetRecTime", [](CMSCmd& m) { m.SendGetRecTime(CAMERA_ID); },
     "B0 12 0001 0001 0000 00000000 00000000  00000001 44332211"},
    {"GetRecHour", [](CMSCmd& m) { m.SendGetRecHour(CAMERA_ID, DATE); },
     "B0 14 0001 0001 0000 00000000 00000000  44332211 0135295F 00000000"},
    {"GetRecMinute", [](CMSCmd& m) { m.SendGetRecMinute(CAMERA_ID, DATE, 23); },
     "B0 16 0001 0001 0000 00000000 00000000  44332211 00000000 0135295F 00000017"},
    {"GetRecDate", [](CMSCmd& m) { m.SendGetRecDate(CAMERA_ID); },
     "B0 21 0001 0001 0000 00000000 00000000  44332211"},
    {"StartRecordStream",
     [](CMSCmd& m) { m.SendStartRecordStream(CAMERA_ID, 2, 0x10, START_TIME, END_TIME); },
     "B0 32 0001 0001 0000 00000000 00000000  00000002 00 10 6B0E0E00 00000000 7FE81780 00000000"},
    {"StopRecordStream", [](CMSCmd& m) { m.SendStopRecordStream(CAMERA_ID); },
     "B0 34 0001 0001 0000 00000000 00000000"},
    {"PlayPause", [](CMSCmd& m) { m.SendPlayPause(CAMERA_ID); }, "B0 36 0001 0001 0000 00000000 00000000"},
    {"PlayResume", [](CMSCmd& m) { m.SendPlayResume(CAMERA_ID); }, "B0 38 0001 0001 0000 00000000 00000000"},
    {"PlayAudioOn", [](CMSCmd& m) { m.SendPlayAudio(CAMERA_ID, true); },
     "B0 3A 0001 0001 0000 00000000 00000000  00000001"},
    {"PlayAudioOff", [](CMSCmd& m) { m.SendPlayAudio(CAMERA_ID, false); },
     "B0 3A 0001 0001 0000 00000000 00000000  00000000"},
    {"PlaySpeed", [](CMSCmd& m) { m.SendPlaySpeed(CAMERA_ID, 0xFE); },
     "B0 3C 0001 0001 0000 00000000 00000000  FE"},
    {"NextFrame", [](CMSCmd& m) { m.SendNextFrame(CAMERA_ID); }, "B0 42 0001 0001 0000 00000000 00000000"},
    {"PlaybackSetupA", [](CMSCmd& m) { m.SendPlaybackSetupA(CAMERA_ID, 0); },
     "B0 6A 0001 0001 0000 00000000 00000000  00000000"},
    {"PlaybackSetupB", [](CMSCmd& m) { m.SendPlaybackSetupB(CAMERA_ID, 1); },
     "B0 6C 0001 0001 0000 00000000 00000000  00000001"},
};

// Members are built in declaration order, and the references need that order: the recorder keeps
// the loop, and the engine keeps both.
class MSCmdRequestTest : public ::testing::TestWithParam<RequestCase> {
 protected:
  CVirtualEventLoop m_loop;
  CEnvelopeRecorder m_recorder{m_loop};
  CMSCmd m_engine{m_loop, m_recorder};
};
}  // namespace

TEST_P(MSCmdRequestTest, GoesOutAtOnceAsTheFirstReliableEnvelope) {
  GetParam().send(m_engine);
  ASSERT_EQ(m_recorder.sent.size(), 1u);
  EXPECT_EQ(m_recorder.sent[0].byCode, 0x59);
  EXPECT_EQ(m_recorder.sent[0].dwDVIPID, CAMERA_ID);
  EXPECT_EQ(m_recorder.sent[0].body, Concat(Hex("00000001"), Hex(GetParam().pszPacket)));
  // A reliable request stays counted as pending after its first send.
  EXPECT_EQ(m_engine.PendingCount(CAMERA_ID), 1u);
}

// gtest builds each instance's name from pszName, so the names must stay unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(AllRequests, MSCmdRequestTest, ::testing::ValuesIn(kRequests),
                         [](const ::testing::TestParamInfo<RequestCase>& param) {
                           return std::string(param.param.pszName);
                         });

// The body is a 0x41 packet holding the count of sequences, the sequences themselves, then the
// third argument. It goes out as envelope 0x44 rather than reliable 0x59, so no transfer sequence
// is put in front.
TEST(MSCmdRecordDataAckTest, GoesOutOnceOutsideTheQueue) {
  CVirtualEventLoop loop;
  CEnvelopeRecorder recorder(loop);
  CMSCmd engine(loop, recorder);
  // 0x01020304 shows up in the body as 01020304, so each sequence is written most significant byte
  // first.
  const uint32_t seqs[] = {7, 0x01020304};
  engine.SendRecordDataAck(CAMERA_ID, seqs, 7);
  ASSERT_EQ(recorder.sent.size(), 1u);
  EXPECT_EQ(recorder.sent[0].byCode, 0x44);
  EXPECT_EQ(recorder.sent[0].body,
            Hex("B0 41 0001 0001 0000 00000000 00000000  00000002 00000007 01020304 00000007"));
  EXPECT_EQ(engine.PendingCount(CAMERA_ID), 0u);
  // Five seconds lie well past the 800 ms after which a queued request is resent, so a pump here
  // would repeat anything that had been kept.
  loop.Advance(5000);
  engine.Pump();
  EXPECT_EQ(recorder.sent.size(), 1u) << "a data acknowledgement is never repeated";

  // More sequences than one packet holds: nothing is sent.
  const std::vector<uint32_t> many(400, 1);
  // The count stays at 1: nothing reaches the sender, not even a shortened acknowledgement.
  engine.SendRecordDataAck(CAMERA_ID, many, 1);
  EXPECT_EQ(recorder.sent.size(), 1u);
}
