// The audio engine's rules: what each codec plays for a frame, which codec a player keeps, what
// reaches the send callback for a captured block. The engine runs on recording sound devices here;
// the PulseAudio devices and the engine on them are tested in SoundDeviceTest.
#include <gtest/gtest.h>
#include <vo-aacenc/cmnMemory.h>
#include <vo-aacenc/voAAC.h>

#include <string>

#include "AudioTestSupport.h"
#include "app/AppContext.h"
#include "audio/AudioEngine.h"
#include "audio/G711.h"
#include "log/DebugLog.h"
#include "platform/VirtualEventLoop.h"
#include "protocol/CmdMedia.h"

using namespace AudioTest;

namespace {
struct OpenCall {
  HWND hWnd;
  int nDevice;
  uint32_t ulRate;
  uint16_t usBits;
  uint16_t usChannels;
};

struct DeviceLog {
  std::vector<OpenCall> playerOpens;
  std::vector<OpenCall> recorderOpens;
  std::vector<uint8_t> played;
  IRecordDataSink* pSink = nullptr;
  bool bPlayerOpens = true;
  bool bRecorderOpens = true;
};

// Records each Open call and appends every byte written to the log's played bytes. Open returns
// bPlayerOpens, so a test can make the speaker refuse to open and watch the engine retry.
class CLoggingPlayer final : public ISoundPlayer {
 public:
  explicit CLoggingPlayer(DeviceLog& log) : m_log(log) {}
  bool Open(HWND hWnd, int nDevice, uint32_t ulRate, uint16_t usBits, uint16_t usChannels) override {
    m_log.playerOpens.push_back({hWnd, nDevice, ulRate, usBits, usChannels});
    return m_log.bPlayerOpens;
  }
  void Write(std::span<const uint8_t> pcm) override {
    m_log.played.insert(m_log.played.end(), pcm.begin(), pcm.end());
  }
  void Close() override {}
  std::string DeviceName() const override { return "speaker"; }

 private:
  DeviceLog& m_log;
};

// The constructor puts the engine's sink into the log, so Capture can hand it blocks as if
// captured. The destructor clears it, so a null pSink shows the engine has let go of its recorder.
// Its opens store NULL_HWND because a recorder's Open takes no window.
class CLoggingRecorder final : public ISoundRecorder {
 public:
  CLoggingRecorder(DeviceLog& log, IRecordDataSink& sink) : m_log(log) { m_log.pSink = &sink; }
  ~CLoggingRecorder() override { m_log.pSink = nullptr; }
  bool Open(int nDevice, uint32_t ulRate, uint16_t usBits, uint16_t usChannels) override {
    m_log.recorderOpens.push_back({NULL_HWND, nDevice, ulRate, usBits, usChannels});
    return m_log.bRecorderOpens;
  }
  void Close() override {}
  std::string DeviceName() const override { return "mic"; }

 private:
  DeviceLog& m_log;
};

// The device factory handed to the engine: every player and recorder it makes writes into its
// single log member. CreateVolumeControl gives nullptr.
class CLoggingDevices final : public ISoundDevices {
 public:
  DeviceLog log;
  std::unique_ptr<ISoundPlayer> CreatePlayer() override { return std::make_unique<CLoggingPlayer>(log); }
  std::unique_ptr<ISoundRecorder> CreateRecorder(IRecordDataSink& sink) override {
    return std::make_unique<CLoggingRecorder>(log, sink);
  }
  std::unique_ptr<IVolumeControl> CreateVolumeControl(VolumeKind) override { return nullptr; }
};

// The trace hook's lambda captures nothing, so the traced texts go to this global. SetUp empties
// it before each test.
std::vector<std::string> g_traces;

class AudioEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_traces.clear();
    DebugLogTest::SetTraceProc(
        [](int, uint32_t, const char* pszText, int, int) { g_traces.emplace_back(pszText); });
    // Each block the engine sends becomes its own vector, so tests can count packets and check
    // each one's size.
    m_engine.SetSendCallback(
        [this](std::span<const uint8_t> block) { m_sent.emplace_back(block.begin(), block.end()); });
  }
  // Removes the hook so that later tests no longer write into g_traces.
  void TearDown() override { DebugLogTest::SetTraceProc(nullptr); }

  // Hands the engine captured PCM in the recorder's block size, as the recorder's timer does.
  void Capture(const std::vector<int16_t>& pcm, size_t nBlock = RECORD_BLOCK_BYTES) {
    const auto bytes = ToBytes(pcm);
    // Only whole blocks are handed over; a shorter tail is dropped. Example: 481 samples are 962
    // bytes, one block whether nBlock is 960 or 962.
    for (size_t i = 0; i + nBlock <= bytes.size(); i += nBlock) {
      // Fails when no recorder exists, that is when talking has not started or has stopped. Being
      // an ASSERT in a void helper, it only leaves Capture.
      ASSERT_NE(m_devices.log.pSink, nullptr);
      m_devices.log.pSink->OnCapturedBlock({bytes.data() + i, nBlock});
    }
  }
  size_t Traced(const std::string& szText) const {
    return std::count(g_traces.begin(), g_traces.end(), szText);
  }

  CLoggingDevices m_devices;
  CVirtualEventLoop m_loop;
  // Declared after m_devices and m_loop, so it is built after them and destroyed before them; it
  // takes references to both.
  CAudioEngine m_engine{m_devices, m_loop};
  std::vector<std::vector<uint8_t>> m_sent;
};

// The first nBytes of the GSM file, whole frames or not. The cases below count 33 bytes to a
// frame.
std::vector<uint8_t> GsmFrames(size_t nBytes) {
  const auto stream = ReadFile(MediaFile("tone.gsm"));
  return {stream.begin(), stream.begin() + static_cast<long>(nBytes)};
}

std::vector<std::vector<uint8_t>> AacFrames() {
  const auto stream = ReadFile(MediaFile("tone.aac"));
  std::vector<std::vector<uint8_t>> frames;
  for (size_t i = 0; i + 7 <= stream.size();) {
    // The 13-bit ADTS frame length, header included: the low two bits of byte 3, all of byte 4,
    // the top three bits of byte 5. Example: 0x01, 0x20, 0x40 give 2048 + 256 + 2 = 2306. The loop
    // stops once fewer than 7 header bytes remain.
    const size_t nLength = ((stream[i + 3] & 3u) << 11) | (stream[i + 4] << 3) | (stream[i + 5] >> 5);
    frames.emplace_back(stream.begin() + static_cast<long>(i),
                        stream.begin() + static_cast<long>(i + nLength));
    i += nLength;
  }
  return frames;
}

// Encodes with the vo-aacenc library directly, with no engine in between, so its frames can be
// compared with what the engine sends. The first frame is included.
std::vector<std::vector<uint8_t>> RawAacFrames(const std::vector<uint8_t>& pcm, int nSampleRate = 16000) {
  VO_AUDIO_CODECAPI api{};
  voGetAACEncAPI(&api);
  VO_MEM_OPERATOR memory{};
  memory.Alloc = cmnMemAlloc;
  memory.Free = cmnMemFree;
  memory.Set = cmnMemSet;
  memory.Copy = cmnMemCopy;
  memory.Check = cmnMemCheck;
  VO_CODEC_INIT_USERDATA userData{};
  userData.memflag = VO_IMF_USERMEMOPERATOR;
  userData.memData = &memory;
  VO_HANDLE hCodec = nullptr;
  api.Init(&hCodec, VO_AUDIO_CodingAAC, &userData);
  // Sample rate, 256000 bit/s, one channel, ADTS headers on.
  AACENC_PARAM param{nSampleRate, 256000, 1, 1};
  api.SetParam(hCodec, VO_PID_AAC_ENCPARAM, &param);
  std::vector<std::vector<uint8_t>> frames;
  std::vector<uint8_t> block(960);
  uint8_t out[1536];
  // pcm holds bytes: each 960-byte block is 480 mono 16-bit samples. A tail shorter than that is
  // not encoded.
  for (size_t i = 0; i + 960 <= pcm.size(); i += 960) {
    block.assign(pcm.begin() + static_cast<long>(i), pcm.begin() + static_cast<long>(i + 960));
    VO_CODECBUFFER input{};
    input.Buffer = block.data();
    input.Length = 960;
    api.SetInputData(hCodec, &input);
    // Fetches frames until GetOutputData reports an error, which is how the library asks for more
    // input.
    for (;;) {
      VO_CODECBUFFER output{};
      output.Buffer = out;
      output.Length = sizeof out;
      VO_AUDIO_OUTPUTINFO info{};
      if (api.GetOutputData(hCodec, &output, &info) != VO_ERR_NONE) break;
      if (output.Length > 0) frames.emplace_back(out, out + output.Length);
    }
  }
  api.Uninit(hCodec);
  return frames;
}

// The same frame as MPEG-2 ADTS (second byte 0xF9).
std::vector<uint8_t> AsMpeg2(std::vector<uint8_t> frame) {
  // Sets bit 3 of the second byte; a second byte of 0xF1 becomes 0xF9.
  frame[1] |= 0x08;
  return frame;
}

// The same frame with a CRC word after the header (protection bit clear: second byte 0xF8).
std::vector<uint8_t> WithCrc(std::vector<uint8_t> frame) {
  // Sets that same bit and clears bit 0, turning 0xF1 into 0xF8.
  frame[1] = (frame[1] | 0x08) & 0xFE;
  // Two CRC bytes go right after the 7-byte header, so the length fields below are rewritten to
  // count them.
  frame.insert(frame.begin() + 7, {0x12, 0x34});
  const size_t nLength = frame.size();
  // Example: a 300-byte frame becomes 302. Byte 3 keeps its top six bits with 0 below, byte 4
  // becomes 37 (302 >> 3), and the top of byte 5 becomes 6 << 5.
  frame[3] = static_cast<uint8_t>((frame[3] & 0xFC) | (nLength >> 11));
  frame[4] = static_cast<uint8_t>(nLength >> 3);
  frame[5] = static_cast<uint8_t>((frame[5] & 0x1F) | ((nLength & 7) << 5));
  return frame;
}
}  // namespace

TEST_F(AudioEngineTest, GsmPlaysWholeFramesUpToThree) {
  struct Case {
    size_t nFrameBytes;
    size_t nPlayed;
  };
  // One 33-byte frame gives 160 samples, or 320 bytes. 165 bytes are five frames, yet only three
  // play. 40 bytes play one whole frame, and 32 bytes play nothing, yet Play still returns true.
  for (const Case c :
       {Case{33, 320}, Case{66, 640}, Case{99, 960}, Case{165, 960}, Case{40, 320}, Case{32, 0}}) {
    m_devices.log.played.clear();
    EXPECT_TRUE(m_engine.Play(GsmFrames(c.nFrameBytes), AUDIO_CODEC_GSM));
    EXPECT_EQ(m_devices.log.played.size(), c.nPlayed) << c.nFrameBytes << " bytes";
  }
  // One player serves every call in the loop.
  EXPECT_EQ(m_devices.log.playerOpens.size(), 1u);
}

TEST_F(AudioEngineTest, PlayerFormatFollowsTheFirstFrame) {
  struct Case {
    int nCodec;
    uint32_t ulRate;
  };
  for (const Case c :
       {Case{AUDIO_CODEC_GSM, 8000}, Case{AUDIO_CODEC_AAC, 16000}, Case{AUDIO_CODEC_ULAW, 8000}}) {
    m_devices.log.playerOpens.clear();
    // Restarts listening each round, so the next codec gets a player of its own. The open carries
    // this window and this device.
    m_engine.StartListen(7, 2);
    // The ULAW case feeds GSM bytes as mu-law codes; any byte is a valid code.
    const std::vector<uint8_t> frame = c.nCodec == AUDIO_CODEC_AAC ? AacFrames()[0] : GsmFrames(33);
    EXPECT_TRUE(m_engine.Play(frame, c.nCodec));
    ASSERT_EQ(m_devices.log.playerOpens.size(), 1u);
    const OpenCall& open = m_devices.log.playerOpens[0];
    EXPECT_EQ(open.hWnd, 7u);
    EXPECT_EQ(open.nDevice, 2);
    EXPECT_EQ(open.ulRate, c.ulRate);
    EXPECT_EQ(open.usBits, 16);
    // Every codec plays one channel: AAC delivers only its first channel.
    EXPECT_EQ(open.usChannels, 1);
    EXPECT_EQ(m_engine.GetListenCodec(), c.nCodec);
  }
  m_engine.StopListen();
  EXPECT_EQ(m_engine.GetListenCodec(), AUDIO_CODEC_NONE);
  // Codec 3 and an empty frame are both refused.
  EXPECT_FALSE(m_engine.Play(GsmFrames(33), 3));
  EXPECT_FALSE(m_engine.Play({}, AUDIO_CODEC_GSM));
}

// A camera's AAC plays at the rate its stream has, not at the talk rate.
TEST_F(AudioEngineTest, AacPlaysAtTheStreamsSampleRate) {
  for (const int nRate : {8000, 16000, 32000}) {
    SCOPED_TRACE(nRate);
    m_devices.log.playerOpens.clear();
    m_engine.StartListen(7, SOUND_DEVICE_AUTO);
    // One second of a 440 Hz tone at each rate, encoded at that same rate.
    const auto frames = RawAacFrames(ToBytes(Tone(nRate, 440, nRate)), nRate);
    ASSERT_GE(frames.size(), 2u);
    for (const auto& frame : frames) EXPECT_TRUE(m_engine.Play(frame, AUDIO_CODEC_AAC));
    ASSERT_EQ(m_devices.log.playerOpens.size(), 1u);
    EXPECT_EQ(m_devices.log.playerOpens[0].ulRate, uint32_t(nRate));
    EXPECT_EQ(m_devices.log.playerOpens[0].usChannels, 1);
  }
}

TEST_F(AudioEngineTest, ListenCodecSticksUntilStop) {
  const auto aac = AacFrames()[1];
  // The frame must exceed three GSM frames (99 bytes) for the 960-byte check below to show the GSM
  // cap.
  ASSERT_GT(aac.size(), 3 * 33u);
  EXPECT_TRUE(m_engine.Play(GsmFrames(33), AUDIO_CODEC_GSM));
  m_devices.log.played.clear();
  EXPECT_TRUE(m_engine.Play(aac, AUDIO_CODEC_AAC));
  EXPECT_EQ(m_engine.GetListenCodec(), AUDIO_CODEC_GSM);
  EXPECT_EQ(m_devices.log.played.size(), 960u);  // three GSM frames' worth
  m_engine.StopListen();
  EXPECT_TRUE(m_engine.Play(aac, AUDIO_CODEC_AAC));
  EXPECT_EQ(m_engine.GetListenCodec(), AUDIO_CODEC_AAC);
}

TEST_F(AudioEngineTest, MuLawPlaysTwoBytesPerCodeAndOtherKindsUnchanged) {
  std::vector<uint8_t> codes(10000);
  // i * 7 wraps around, so the 10000 codes run through many values.
  for (size_t i = 0; i < codes.size(); ++i) codes[i] = static_cast<uint8_t>(i * 7);
  EXPECT_TRUE(m_engine.Play(codes, AUDIO_CODEC_ULAW));
  // Longer than the work buffer holds at once: converted in pieces, nothing lost.
  ASSERT_EQ(m_devices.log.played.size(), 20000u);
  const auto pcm = ToSamples(m_devices.log.played);
  for (size_t i = 0; i < codes.size(); ++i) ASSERT_EQ(pcm[i], MuLawToLinear(codes[i])) << i;
  m_devices.log.played.clear();
  const std::vector<uint8_t> raw = {1, 2, 3, 4, 5};
  EXPECT_TRUE(m_engine.Play(raw, AUDIO_CODEC_GSM));
  EXPECT_EQ(m_devices.log.played, raw);
}

TEST_F(AudioEngineTest, AacFramesNeedTheAdtsSyncWord) {
  const auto frames = AacFrames();
  ASSERT_GE(frames.size(), 10u);
  ASSERT_EQ(frames[0][0], 0xFF);
  // Alternating header forms; the decoder's first frame yields nothing yet.
  for (size_t i = 0; i < 10; ++i)
    EXPECT_TRUE(m_engine.Play(i % 2 ? WithCrc(frames[i]) : AsMpeg2(frames[i]), AUDIO_CODEC_AAC));
  EXPECT_EQ(AsMpeg2(frames[0])[1], 0xF9);
  EXPECT_EQ(WithCrc(frames[0])[1], 0xF8);
  EXPECT_EQ(Traced("the play audio data is valid\n"), 0u);
  EXPECT_EQ(m_devices.log.played.size(), 9 * 2048u);  // 1024 samples of one channel per frame

  m_devices.log.played.clear();
  auto bad = frames[10];
  bad[0] = 0x00;
  // A first byte of 0 breaks the sync word. The frame is traced once and nothing plays.
  m_engine.Play(bad, AUDIO_CODEC_AAC);
  EXPECT_EQ(Traced("the play audio data is valid\n"), 1u);
  EXPECT_TRUE(m_devices.log.played.empty());
}

// A player that does not open is tried again after 1 s, then after waits that double up to 30 s;
// frames in between are dropped without an attempt. A new listen start tries at once.
TEST_F(AudioEngineTest, PlayerThatDoesNotOpenIsTriedAgainAfterGrowingWaits) {
  m_devices.log.bPlayerOpens = false;
  // Advances the virtual clock, plays one GSM frame, and returns how many player opens that frame
  // caused: 0 while waiting, 1 when due.
  const auto attemptsAfter = [&](uint64_t uWait_ms) {
    m_loop.Advance(uWait_ms);
    const size_t nBefore = m_devices.log.playerOpens.size();
    EXPECT_FALSE(m_engine.Play(GsmFrames(33), AUDIO_CODEC_GSM));
    EXPECT_EQ(m_engine.GetListenCodec(), AUDIO_CODEC_NONE);
    return m_devices.log.playerOpens.size() - nBefore;
  };
  EXPECT_EQ(attemptsAfter(0), 1u);
  // One millisecond short of each wait brings no attempt; the wait itself brings exactly one. The
  // wait doubles to 16 s, then stays at 30 s.
  for (uint64_t uWait_ms : {1000, 2000, 4000, 8000, 16000, 30000, 30000}) {
    EXPECT_EQ(attemptsAfter(uWait_ms - 1), 0u) << uWait_ms;
    EXPECT_EQ(attemptsAfter(1), 1u) << uWait_ms;
  }
  m_engine.StartListen(NULL_HWND, SOUND_DEVICE_AUTO);
  EXPECT_EQ(attemptsAfter(0), 1u);

  m_devices.log.bPlayerOpens = true;
  // After a start's failure the wait is 1 s, so 1000 ms reach the next attempt, which now opens
  // and plays one frame (320 bytes).
  m_loop.Advance(1000);
  EXPECT_TRUE(m_engine.Play(GsmFrames(33), AUDIO_CODEC_GSM));
  EXPECT_EQ(m_devices.log.played.size(), 320u);
  // An open player resets the wait: the next failure waits 1 s again.
  m_engine.StopListen();
  m_devices.log.bPlayerOpens = false;
  EXPECT_EQ(attemptsAfter(0), 1u);
  EXPECT_EQ(attemptsAfter(999), 0u);
  EXPECT_EQ(attemptsAfter(1), 1u);
}

// What the send callback receives goes into the talk packet as it stands; the packet carries at
// most 480 bytes of it.
TEST_F(AudioEngineTest, MuLawTalkBlocksAndThePacketLimit) {
  ASSERT_TRUE(m_engine.StartTalk(AUDIO_CODEC_ULAW));
  // 481 samples make blocks of 480 codes and of 481 codes. The header takes 8 bytes, and 481 codes
  // exceed the packet's limit, so that body comes out empty.
  const auto tone = Tone(8000, 1000, 481);
  Capture(tone, 960);
  Capture(tone, 962);
  ASSERT_EQ(m_sent.size(), 2u);
  ASSERT_EQ(m_sent[0].size(), 480u);
  ASSERT_EQ(m_sent[1].size(), 481u);
  for (size_t i = 0; i < 480; ++i) ASSERT_EQ(m_sent[0][i], LinearToMuLaw(tone[i]));
  const CmdBody body = BuildAudioBody(5, 0x44332211, m_sent[0]);
  ASSERT_EQ(body.size(), 8 + 480u);
  EXPECT_EQ(body[0], 0x81);
  EXPECT_EQ(body[1], 0x00);
  EXPECT_EQ(body[3], 5);
  EXPECT_TRUE(std::equal(m_sent[0].begin(), m_sent[0].end(), body.begin() + 8));
  EXPECT_TRUE(BuildAudioBody(6, 0x44332211, m_sent[1]).empty());
}

TEST_F(AudioEngineTest, GsmTalkSendsThreeFramesPerBlock) {
  ASSERT_TRUE(m_engine.StartTalk(AUDIO_CODEC_GSM));
  // 8000 samples are 16000 bytes: 16 whole 960-byte blocks, with 640 bytes left unsent. Each
  // block's 480 samples are three 160-sample frames of 33 bytes each, 99 bytes in all.
  const auto tone = Tone(8000, 1000, 8000);
  Capture(tone);
  ASSERT_EQ(m_sent.size(), 8000 * 2 / 960u);
  CGsmCodec reference;
  uint8_t frame[GSM_FRAME_BYTES];
  for (size_t i = 0; i < m_sent.size() * 3; ++i) {
    reference.Encode(&tone[i * GSM_FRAME_SAMPLES], frame);
    ASSERT_EQ(m_sent[i / 3].size(), 99u);
    ASSERT_TRUE(
        std::equal(frame, frame + GSM_FRAME_BYTES, m_sent[i / 3].begin() + static_cast<long>(i % 3 * 33)));
  }
}

// The first frame the encoder makes after talking starts is never sent; every later one is, each
// fitting one talk packet.
TEST_F(AudioEngineTest, AacTalkDropsOnlyTheFirstFrame) {
  ASSERT_TRUE(m_engine.StartTalk(AUDIO_CODEC_AAC));
  // Two seconds at 16000 Hz are 64000 bytes, 66 whole blocks. That gives about 31 frames of 1024
  // samples, less the dropped first frame and the one still inside the encoder.
  const auto tone = Tone(16000, 1000, 2 * 16000);
  Capture(tone);

  // The library's own frames for the same input, fetched until it asks for more input.
  std::vector<std::vector<uint8_t>> all = RawAacFrames(ToBytes(tone));
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(m_sent, std::vector<std::vector<uint8_t>>(all.begin() + 1, all.end()));
  EXPECT_NEAR(static_cast<double>(m_sent.size()), 2 * 16000 / 1024.0 - 2, 1.0);
  for (const auto& block : m_sent) EXPECT_LE(block.size(), AUDIO_MAX_BYTES);
  EXPECT_EQ(m_devices.log.recorderOpens.back().ulRate, 16000u);
  EXPECT_EQ(m_devices.log.recorderOpens.back().usChannels, 1);
}

TEST_F(AudioEngineTest, TalkingStopsWhenTheMicrophoneChangesOrFailsToOpen) {
  ASSERT_TRUE(m_engine.StartTalk(AUDIO_CODEC_GSM));
  EXPECT_EQ(m_devices.log.recorderOpens.back().nDevice, SOUND_DEVICE_AUTO);
  // Choosing another microphone stops talking and releases the recorder, so pSink goes null.
  m_engine.SetRecorderDevice(1);
  EXPECT_EQ(m_engine.GetTalkCodec(), AUDIO_CODEC_NONE);
  EXPECT_EQ(m_devices.log.pSink, nullptr);
  ASSERT_TRUE(m_engine.StartTalk(AUDIO_CODEC_ULAW));
  EXPECT_EQ(m_devices.log.recorderOpens.back().nDevice, 1);
  m_devices.log.bRecorderOpens = false;
  // A recorder that fails to open leaves no talk codec; codec 5 is refused outright.
  EXPECT_FALSE(m_engine.StartTalk(AUDIO_CODEC_GSM));
  EXPECT_EQ(m_engine.GetTalkCodec(), AUDIO_CODEC_NONE);
  EXPECT_FALSE(m_engine.StartTalk(5));
}

TEST_F(AudioEngineTest, MicrophoneSwitchChoosesTheCodecByCameraType) {
  // Types 20, 21, 22 and 30 give codec 2; every other type listed gives 1.
  for (const auto& [dwType, nCodec] : std::vector<std::pair<uint32_t, int>>{
           {20, 2}, {21, 2}, {22, 2}, {30, 2}, {0, 1}, {19, 1}, {23, 1}, {29, 1}, {31, 1}, {1, 1}})
    EXPECT_EQ(TalkCodecForCameraType(dwType), nCodec) << dwType;

  m_engine.SetRecorderDevice(3);
  // Type 21 opens at 8000 Hz on the automatic device, even though device 3 was chosen just above.
  EXPECT_TRUE(SwitchMicrophone(m_engine, true, 21));
  EXPECT_EQ(m_engine.GetTalkCodec(), AUDIO_CODEC_ULAW);
  EXPECT_EQ(m_devices.log.recorderOpens.back().nDevice, SOUND_DEVICE_AUTO);
  EXPECT_EQ(m_devices.log.recorderOpens.back().ulRate, 8000u);
  EXPECT_TRUE(SwitchMicrophone(m_engine, true, 5));
  EXPECT_EQ(m_engine.GetTalkCodec(), AUDIO_CODEC_AAC);
  EXPECT_TRUE(SwitchMicrophone(m_engine, false, 5));
  EXPECT_EQ(m_engine.GetTalkCodec(), AUDIO_CODEC_NONE);
}

// One engine per application context, made when first asked for, idle until used.
TEST(AudioEngineInstanceTest, OneEnginePerContextCreatedOnFirstUse) {
  // A context must be alive; GetAudioEngine gives the same engine twice, with neither listening
  // nor talking started.
  CVirtualEventLoop loop;
  CAppContext context(loop);
  IAudioEngine& engine = GetAudioEngine();
  EXPECT_EQ(&engine, &GetAudioEngine());
  EXPECT_EQ(engine.GetListenCodec(), AUDIO_CODEC_NONE);
  EXPECT_EQ(engine.GetTalkCodec(), AUDIO_CODEC_NONE);
}
