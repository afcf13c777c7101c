// The PulseAudio player, recorder and volume controls, and the audio engine on them, against a
// real PulseAudio server of the test's own (null output with its monitor, FIFO-fed microphone).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "PulseServerFixture.h"
#include "audio/AudioEngine.h"
#include "audio/SoundDevices.h"
#include "audio/SoundPlayer.h"
#include "audio/SoundRecorder.h"
#include "audio/VolumeControl.h"
#include "platform/VirtualEventLoop.h"

using namespace AudioTest;

namespace {
constexpr uint32_t TIMEOUT_MS = 5000;

class CBlockSink final : public IRecordDataSink {
 public:
  explicit CBlockSink(CEventLoop& loop) : m_loop(loop) {}
  void OnCapturedBlock(std::span<const uint8_t> pcm) override {
    if (!m_loop.IsLoopThread()) ++nOffThread;
    sizes.push_back(pcm.size());
    bytes.insert(bytes.end(), pcm.begin(), pcm.end());
  }
  std::vector<size_t> sizes;
  std::vector<uint8_t> bytes;
  int nOffThread = 0;

 private:
  CEventLoop& m_loop;
};

class SoundDeviceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(m_server.Started()) << "no PulseAudio server"; }

  // Runs the loop (its 25 ms timer in step with real time) until done() or the time is up.
  bool RunLoop(const std::function<bool()>& done, uint32_t uTimeout_ms = TIMEOUT_MS) {
    for (uint32_t t = 0; t < uTimeout_ms && !done(); t += 25) {
      m_loop.RunUntil([] { return false; }, 25);
      m_loop.Advance(25);
    }
    return done();
  }

  // The part of a recording where something sounds, from the first to the last loud sample.
  static std::vector<int16_t> Audible(const std::vector<int16_t>& samples) {
    auto loud = [](int16_t s) { return std::abs(s) > 300; };
    const auto first = std::find_if(samples.begin(), samples.end(), loud);
    const auto last = std::find_if(samples.rbegin(), samples.rend(), loud).base();
    return first < last ? std::vector<int16_t>(first, last) : std::vector<int16_t>{};
  }

  CPulseServer m_server;
  CVirtualEventLoop m_loop;
};

struct PlayerCase {
  uint32_t ulRate;
  uint16_t usChannels;
};
}  // namespace

// A second of tone in the player's format comes out of the output at 1000 Hz and for as long.
TEST_F(SoundDeviceTest, PlayerSoundArrivesOnTheOutput) {
  for (const PlayerCase c : {PlayerCase{8000, 1}, PlayerCase{16000, 2}}) {
    CSoundPlayer player;
    ASSERT_TRUE(player.Open(NULL_HWND, SOUND_DEVICE_AUTO, c.ulRate, 16, c.usChannels));
    EXPECT_EQ(player.DeviceName(), "velmora_speaker");
    CPulseServer::CMonitor monitor(m_server, 3.0);
    player.Write(ToBytes(Tone(c.ulRate, 1000, c.ulRate * 9 / 10, c.usChannels)));
    const auto audible = Audible(monitor.Samples());
    EXPECT_TONE_1000HZ(audible, 16000);
    EXPECT_NEAR(static_cast<double>(audible.size()), 0.9 * 16000, 0.1 * 16000) << c.ulRate;
  }
}

// Once the queued sound has played the player goes on with silence, never with old sound again.
TEST_F(SoundDeviceTest, PlayerPlaysSilenceWhenNothingIsQueued) {
  for (const uint16_t usBits : {uint16_t{16}, uint16_t{8}}) {
    CSoundPlayer player;
    ASSERT_TRUE(player.Open(NULL_HWND, SOUND_DEVICE_AUTO, 8000, usBits, 1));
    CPulseServer::CMonitor monitor(m_server, 4.0);
    auto tone = Tone(8000, 1000, 2400);
    if (usBits == 16) {
      player.Write(ToBytes(tone));
    } else {
      std::vector<uint8_t> pcm8(tone.size());
      for (size_t i = 0; i < tone.size(); ++i) pcm8[i] = static_cast<uint8_t>((tone[i] >> 8) + 0x80);
      player.Write(pcm8);
    }
    const auto samples = monitor.Samples();
    // The 0.3 s of tone once, then only silence: nothing old is played again.
    const auto audible = Audible(samples);
    EXPECT_NEAR(static_cast<double>(audible.size()), 0.3 * 16000, 0.1 * 16000) << usBits;
    const auto lastLoud =
        std::find_if(samples.rbegin(), samples.rend(), [](int16_t v) { return std::abs(v) > 300; });
    EXPECT_GT(lastLoud - samples.rbegin(), 8000) << "half a second recorded after the tone";
    const std::vector<int16_t> tail(samples.rbegin(), lastLoud);
    EXPECT_LT(Rms(tail), 50) << usBits;
  }
}

// Device -1 is the sound server's default output and input, whichever card the user made the
// default, not the one listed first.
TEST_F(SoundDeviceTest, TheAutomaticDeviceIsTheServersDefault) {
  ASSERT_TRUE(Shell("pactl load-module module-null-sink sink_name=velmora_second >/dev/null"));
  ASSERT_TRUE(Shell("pactl set-default-sink velmora_second"));
  ASSERT_TRUE(Shell("pactl load-module module-null-source source_name=velmora_second_mic >/dev/null"));
  ASSERT_TRUE(Shell("pactl set-default-source velmora_second_mic"));
  CSoundPlayer player;
  ASSERT_TRUE(player.Open(NULL_HWND, SOUND_DEVICE_AUTO, 8000, 16, 1));
  EXPECT_EQ(player.DeviceName(), "velmora_second");
  CBlockSink sink(m_loop);
  CSoundRecorder recorder(m_loop, sink);
  ASSERT_TRUE(recorder.Open(SOUND_DEVICE_AUTO, 16000, 16, 1));
  EXPECT_EQ(recorder.DeviceName(), "velmora_second_mic");
}

TEST_F(SoundDeviceTest, PlayerOpensOnlyListedDevices) {
  CSoundPlayer player;
  EXPECT_TRUE(player.Open(NULL_HWND, 0, 8000, 16, 1));
  EXPECT_EQ(player.DeviceName(), "velmora_speaker");
  EXPECT_FALSE(player.Open(NULL_HWND, 1, 8000, 16, 1));
  EXPECT_EQ(player.DeviceName(), "");
  EXPECT_FALSE(player.Open(NULL_HWND, 0, 8000, 12, 1));
  player.Write(std::vector<uint8_t>(100));  // closed: ignored
}

// The recorder takes the microphone, not the output's monitor, and hands the tone to its sink in
// 960-byte blocks on the loop thread.
TEST_F(SoundDeviceTest, RecorderDeliversTheMicrophoneInBlocksOnTheLoopThread) {
  for (const PlayerCase c : {PlayerCase{8000, 1}, PlayerCase{16000, 1}}) {
    CBlockSink sink(m_loop);
    CSoundRecorder recorder(m_loop, sink);
    ASSERT_TRUE(recorder.Open(SOUND_DEVICE_AUTO, c.ulRate, 16, c.usChannels));
    EXPECT_EQ(recorder.DeviceName(), "velmora_mic");
    std::thread feeder([this] { m_server.FeedMicrophone(Tone(16000, 1000, 16000)); });
    const size_t nWanted = c.ulRate * 2 * 8 / 10;  // 0.8 s
    EXPECT_TRUE(RunLoop([&] { return sink.bytes.size() >= nWanted; }));
    feeder.join();
    recorder.Close();
    EXPECT_EQ(sink.nOffThread, 0);
    for (size_t nSize : sink.sizes) ASSERT_EQ(nSize, RECORD_BLOCK_BYTES);
    EXPECT_TONE_1000HZ(Audible(ToSamples(sink.bytes)), c.ulRate);
  }
}

// Four seconds of capture nobody takes: the ring keeps the newest sound, not the oldest.
TEST_F(SoundDeviceTest, RecorderOverflowKeepsTheNewestSound) {
  CBlockSink sink(m_loop);
  CSoundRecorder recorder(m_loop, sink);
  ASSERT_TRUE(recorder.Open(SOUND_DEVICE_AUTO, 16000, 16, 1));
  // 6 s of a counter that steps every 10 ms, written as fast as the server reads it.
  std::vector<int16_t> counter(6 * 16000);
  for (size_t i = 0; i < counter.size(); ++i) counter[i] = static_cast<int16_t>(100 + i / 160);
  m_server.FeedMicrophone(counter, false);
  std::this_thread::sleep_for(std::chrono::milliseconds(500));  // all of it captured, none delivered
  EXPECT_TRUE(RunLoop([&] { return !sink.bytes.empty(); }));
  m_loop.RunUntil([] { return false; }, 100);
  m_loop.Advance(25);
  const auto samples = ToSamples(sink.bytes);
  ASSERT_FALSE(samples.empty());
  EXPECT_LE(samples.size(), 4u * 16000);
  EXPECT_GT(samples.front(), 100 + 100) << "the oldest second should be gone";
  // All but what is still on its way (the last few tens of milliseconds) has arrived.
  EXPECT_GE(*std::max_element(samples.begin(), samples.end()), counter.back() - 5);
}

TEST_F(SoundDeviceTest, VolumeRoundTrips) {
  struct Case {
    VolumeKind enKind;
    const char* pszCommand;
  };
  for (const Case c : {Case{VolumeKind::Speaker, "get-sink-volume velmora_speaker"},
                       Case{VolumeKind::Microphone, "get-source-volume velmora_mic"}}) {
    CVolumeControl control(c.enKind);
    EXPECT_EQ(control.GetVolume(), 0u);
    EXPECT_FALSE(control.SetVolume(100));
    ASSERT_TRUE(control.Open("", SOUND_DEVICE_AUTO));
    for (const uint32_t dwVolume : {0u, 1u, 1000u, 32768u, 50000u, VOLUME_MAX}) {
      ASSERT_TRUE(control.SetVolume(dwVolume));
      EXPECT_EQ(control.GetVolume(), dwVolume);
      // The server holds the mapped value on every channel.
      const auto out = m_server.Dir().Path("volume.txt");
      ASSERT_TRUE(Shell(std::string("pactl ") + c.pszCommand + " > " + out.string()));
      const auto text = ReadFile(out);
      const std::string szExpected = ": " + std::to_string(CVolumeControl::ToServerVolume(dwVolume)) + " /";
      EXPECT_NE(std::string(text.begin(), text.end()).find(szExpected), std::string::npos)
          << std::string(text.begin(), text.end());
    }
    EXPECT_TRUE(control.SetVolume(VOLUME_MAX + 5));  // clamped
    EXPECT_EQ(control.GetVolume(), VOLUME_MAX);
    control.Close();
    EXPECT_EQ(control.GetVolume(), 0u);
    EXPECT_FALSE(control.Open("no_such_device", SOUND_DEVICE_AUTO));
    EXPECT_FALSE(control.Open("", 99));  // no such index
  }
  EXPECT_EQ(CVolumeControl::ToServerVolume(VOLUME_MAX), PA_VOLUME_NORM);
  EXPECT_EQ(CVolumeControl::FromServerVolume(PA_VOLUME_NORM * 2), VOLUME_MAX);
}

// The volume controls act on the chosen devices, also while nothing plays or records and whatever
// the server's default devices are.
TEST_F(SoundDeviceTest, VolumeControlsActOnTheChosenDevices) {
  ASSERT_TRUE(
      Shell("pactl load-module module-null-sink sink_name=velmora_other >/dev/null && "
            "pactl load-module module-null-source source_name=velmora_other_mic >/dev/null && "
            "pactl set-default-sink velmora_other && pactl set-default-source velmora_other_mic"));
  const auto serverVolume = [&](const std::string& szCommand) {
    const auto out = m_server.Dir().Path("volume.txt");
    EXPECT_TRUE(Shell("pactl " + szCommand + " > " + out.string()));
    const auto text = ReadFile(out);
    return std::string(text.begin(), text.end());
  };
  const auto holds = [](const std::string& szText, uint32_t dwVolume) {
    return szText.find(": " + std::to_string(CVolumeControl::ToServerVolume(dwVolume)) + " /") !=
           std::string::npos;
  };
  CSoundDevices devices(m_loop);
  CAudioEngine engine(devices, m_loop);
  engine.StartListen(NULL_HWND, 0);  // velmora_speaker, the first output
  engine.SetRecorderDevice(0);       // velmora_mic, the first input
  ASSERT_TRUE(engine.OpenSpeakerVolume());
  ASSERT_TRUE(engine.OpenMicVolume());
  ASSERT_TRUE(engine.SetSpeakerVolume(12345));
  ASSERT_TRUE(engine.SetMicVolume(23456));
  EXPECT_TRUE(holds(serverVolume("get-sink-volume velmora_speaker"), 12345));
  EXPECT_TRUE(holds(serverVolume("get-source-volume velmora_mic"), 23456));
  EXPECT_FALSE(holds(serverVolume("get-sink-volume velmora_other"), 12345));
  EXPECT_FALSE(holds(serverVolume("get-source-volume velmora_other_mic"), 23456));
  // Device -1 is the server's default.
  engine.StartListen(NULL_HWND, SOUND_DEVICE_AUTO);
  ASSERT_TRUE(engine.OpenSpeakerVolume());
  ASSERT_TRUE(engine.SetSpeakerVolume(3333));
  EXPECT_TRUE(holds(serverVolume("get-sink-volume velmora_other"), 3333));
}

// Without a sound server listening and talking fail quietly; listening is tried again after a wait
// on the loop's clock, not on every frame.
TEST_F(SoundDeviceTest, WithoutAServerListeningIsTriedAgainAfterAWait) {
  const std::string szServer = std::getenv("PULSE_SERVER");
  setenv("PULSE_SERVER", ("unix:" + m_server.Dir().Path("nothing").string()).c_str(), 1);
  CSoundDevices devices(m_loop);
  CAudioEngine engine(devices, m_loop);
  const auto stream = ReadFile(MediaFile("tone.ulaw"));
  const std::span<const uint8_t> frame(stream.data(), 480);
  EXPECT_FALSE(engine.Play(frame, AUDIO_CODEC_ULAW));
  EXPECT_EQ(engine.GetListenCodec(), AUDIO_CODEC_NONE);
  EXPECT_FALSE(engine.StartTalk(AUDIO_CODEC_ULAW));
  EXPECT_EQ(engine.GetTalkCodec(), AUDIO_CODEC_NONE);
  EXPECT_FALSE(engine.OpenSpeakerVolume());
  setenv("PULSE_SERVER", szServer.c_str(), 1);
  EXPECT_FALSE(engine.Play(frame, AUDIO_CODEC_ULAW));
  m_loop.Advance(CAudioEngine::FIRST_RETRY_MS);
  EXPECT_TRUE(engine.Play(frame, AUDIO_CODEC_ULAW));
  EXPECT_EQ(engine.GetListenCodec(), AUDIO_CODEC_ULAW);
  EXPECT_TRUE(engine.OpenSpeakerVolume());
  EXPECT_TRUE(engine.SetSpeakerVolume(30000));
  EXPECT_EQ(engine.GetSpeakerVolume(), 30000u);
}

// The camera's sound of each codec, through the engine and a real player, plays at 1000 Hz.
TEST_F(SoundDeviceTest, EngineListensAtTheCamerasPitch) {
  struct Case {
    int nCodec;
    const char* pszFile;
  };
  for (const Case c : {Case{AUDIO_CODEC_GSM, "tone.gsm"}, Case{AUDIO_CODEC_AAC, "tone.aac"},
                       Case{AUDIO_CODEC_ULAW, "tone.ulaw"}}) {
    CSoundDevices devices(m_loop);
    CAudioEngine engine(devices, m_loop);
    const auto stream = ReadFile(MediaFile(c.pszFile));
    CPulseServer::CMonitor monitor(m_server, 3.0);
    // 15 frames of the camera's: 99 bytes of GSM or 480 of mu-law (0.9 s), 15 ADTS frames (0.9 s
    // of 1024 samples each, after the decoder's first frame).
    size_t nPos = 0;
    for (int nFrame = 0; nFrame < 15; ++nFrame) {
      size_t nLength = c.nCodec == AUDIO_CODEC_GSM ? 99 : 480;
      if (c.nCodec == AUDIO_CODEC_AAC)
        nLength = ((stream[nPos + 3] & 3u) << 11) | (stream[nPos + 4] << 3) | (stream[nPos + 5] >> 5);
      ASSERT_LE(nPos + nLength, stream.size());
      ASSERT_TRUE(engine.Play({stream.data() + nPos, nLength}, c.nCodec));
      nPos += nLength;
    }
    const auto audible = Audible(monitor.Samples());
    EXPECT_TONE_1000HZ(audible, 16000) << c.pszFile;
    EXPECT_NEAR(static_cast<double>(audible.size()), 0.9 * 16000, 0.15 * 16000) << c.pszFile;
  }
}

// The microphone's tone, captured and encoded by the engine, decodes in ffmpeg at 1000 Hz.
TEST_F(SoundDeviceTest, EngineTalksInTheCamerasCodec) {
  struct Case {
    int nCodec;
    const char* pszInput;
    uint32_t ulRate;
  };
  for (const Case c : {Case{AUDIO_CODEC_GSM, "-f gsm -i", 8000}, Case{AUDIO_CODEC_AAC, "-f aac -i", 16000},
                       Case{AUDIO_CODEC_ULAW, "-f mulaw -ar 8000 -ac 1 -i", 8000}}) {
    CSoundDevices devices(m_loop);
    CAudioEngine engine(devices, m_loop);
    std::vector<uint8_t> sent;
    engine.SetSendCallback(
        [&](std::span<const uint8_t> block) { sent.insert(sent.end(), block.begin(), block.end()); });
    ASSERT_TRUE(engine.StartTalk(c.nCodec));
    std::thread feeder([this] { m_server.FeedMicrophone(Tone(16000, 1000, 16000 * 12 / 10)); });
    const size_t nWanted = c.nCodec == AUDIO_CODEC_GSM ? 33 * 40 : c.nCodec == AUDIO_CODEC_ULAW ? 6400 : 1500;
    EXPECT_TRUE(RunLoop([&] { return sent.size() >= nWanted; }));
    feeder.join();
    engine.StopTalk();
    const auto file = m_server.Dir().Path("talk.bin");
    WriteFile(file, sent);
    const auto pcm = FfmpegDecode(std::string(c.pszInput) + " " + file.string(), c.ulRate,
                                  m_server.Dir().Path("talk.raw"));
    EXPECT_TONE_1000HZ(Audible(pcm), c.ulRate) << c.nCodec;
  }
}
