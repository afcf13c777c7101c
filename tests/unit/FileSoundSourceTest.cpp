// The sound sources that stand in for a microphone (a tone, a sound file converted with
// libswresample) and the WAV output beside a player: pace, pitch, conversion and files checked
// against ffmpeg and ffprobe.
#include <gtest/gtest.h>

#include <cstdlib>

#include "AudioTestSupport.h"
#include "ScratchDir.h"
#include "audio/FileSoundSource.h"
#include "audio/SoundDevices.h"
#include "audio/WavTeeDevices.h"
#include "audio/WavWriter.h"
#include "platform/VirtualEventLoop.h"

using namespace AudioTest;

namespace {
class CBlockCollector final : public IRecordDataSink {
 public:
  void OnCapturedBlock(std::span<const uint8_t> pcm) override {
    ++nBlocks;
    bytes.insert(bytes.end(), pcm.begin(), pcm.end());
  }
  size_t nBlocks = 0;
  std::vector<uint8_t> bytes;
};

// Every other sample of interleaved stereo.
std::vector<int16_t> FirstChannel(const std::vector<int16_t>& samples, uint16_t usChannels) {
  std::vector<int16_t> out;
  for (size_t i = 0; i < samples.size(); i += usChannels) out.push_back(samples[i]);
  return out;
}

std::string Probe(const std::filesystem::path& path, const char* pszEntry) {
  const std::string szCommand = "ffprobe -v error -show_entries stream=" + std::string(pszEntry) +
                                " -of default=nw=1:nk=1 " + path.string();
  std::string szOut;
  if (FILE* pPipe = popen(szCommand.c_str(), "r")) {
    char buffer[128];
    while (fgets(buffer, sizeof buffer, pPipe)) szOut += buffer;
    pclose(pPipe);
  }
  while (!szOut.empty() && (szOut.back() == '\n' || szOut.back() == '\r')) szOut.pop_back();
  return szOut;
}
}  // namespace

// A tone is delivered in recorder blocks at the pace of the loop's clock, at its pitch, in every
// format the audio engine records in.
TEST(FileSoundSourceTest, ToneKeepsRealTimeAndPitch) {
  const struct {
    uint32_t ulRate;
    uint16_t usChannels;
  } cases[] = {{8000, 1}, {16000, 1}, {16000, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.ulRate) + " Hz, " + std::to_string(c.usChannels) + " channels");
    CVirtualEventLoop loop;
    CBlockCollector sink;
    CFileSoundRecorder recorder(loop, sink, SoundSource{"", 1000.0}, std::make_shared<SoundSourceState>());
    ASSERT_TRUE(recorder.Open(SOUND_DEVICE_AUTO, c.ulRate, 16, c.usChannels));
    loop.Advance(10);
    EXPECT_EQ(sink.nBlocks, 0u) << "nothing before a block's worth of time has passed";
    loop.Advance(1990);
    const size_t nBytesPerSecond = size_t(c.ulRate) * 2 * c.usChannels;
    EXPECT_EQ(sink.nBlocks, 2 * nBytesPerSecond / RECORD_BLOCK_BYTES);
    const std::vector<int16_t> mono = FirstChannel(ToSamples(sink.bytes), c.usChannels);
    EXPECT_TONE_1000HZ(mono, c.ulRate);
    EXPECT_NEAR(Rms(mono), SoundSource::TONE_LEVEL * 32767 / std::sqrt(2.0), 200);
    recorder.Close();
    loop.Advance(1000);
    EXPECT_EQ(sink.nBlocks, 2 * nBytesPerSecond / RECORD_BLOCK_BYTES) << "nothing after Close";
  }
}

// A WAV file of another rate and channel count is converted to the recorder's format and ends with
// the file; a missing file fails to open with the reason.
TEST(FileSoundSourceTest, SoundFileIsConvertedAndEnds) {
  CScratchDir dir;
  const auto wav = dir.Path("tone44k.wav");
  ASSERT_TRUE(Shell(
      "ffmpeg -hide_banner -loglevel error -y -f lavfi -i sine=frequency=440:sample_rate=44100:duration=1.5"
      " -ac 2 -c:a pcm_s24le " +
      wav.string()));
  CVirtualEventLoop loop;
  CBlockCollector sink;
  auto pState = std::make_shared<SoundSourceState>();
  CFileSoundRecorder recorder(loop, sink, SoundSource{wav.string(), 0}, pState);
  ASSERT_TRUE(recorder.Open(SOUND_DEVICE_AUTO, 16000, 16, 1));
  loop.Advance(1000);
  EXPECT_EQ(sink.nBlocks, 16000u * 2 / RECORD_BLOCK_BYTES);
  EXPECT_FALSE(pState->bFinished);
  loop.Advance(2000);
  EXPECT_TRUE(pState->bFinished);
  // 1.5 s at 16000 Hz is 48000 bytes: 50 blocks, the last one padded.
  EXPECT_EQ(sink.nBlocks, 50u);
  EXPECT_NEAR(DominantFrequency(ToSamples(sink.bytes), 16000), 440.0, 5.0);

  CFileSoundRecorder missing(loop, sink, SoundSource{dir.Path("none.wav").string(), 0}, pState);
  EXPECT_FALSE(missing.Open(SOUND_DEVICE_AUTO, 8000, 16, 1));
  EXPECT_NE(pState->szError.find("none.wav"), std::string::npos) << pState->szError;
}

// What the WAV writer writes reads back in ffprobe with its format and in ffmpeg sample for sample.
TEST(FileSoundSourceTest, WavWriterFilesReadBackInFfmpeg) {
  CScratchDir dir;
  const auto path = dir.Path("out.wav");
  const std::vector<int16_t> tone = Tone(8000, 1000, 8000, 2);
  {
    CWavWriter wav;
    ASSERT_TRUE(wav.Open(path.string(), PcmFormat{8000, 16, 2}));
    const std::vector<uint8_t> bytes = ToBytes(tone);
    ASSERT_TRUE(wav.Write(std::span(bytes).first(bytes.size() / 2)));
    ASSERT_TRUE(wav.Write(std::span(bytes).subspan(bytes.size() / 2)));
    EXPECT_TRUE(wav.Close());
  }
  EXPECT_EQ(Probe(path, "sample_rate"), "8000");
  EXPECT_EQ(Probe(path, "channels"), "2");
  EXPECT_EQ(Probe(path, "duration"), "1.000000");
  EXPECT_EQ(WavSamples(path), tone);
  CWavWriter unwritable;
  EXPECT_FALSE(unwritable.Open((dir.Path("no") / "such.wav").string(), PcmFormat{8000, 16, 1}));
}

// A full file says so instead of dropping the sound silently, and stays a valid WAV file.
TEST(FileSoundSourceTest, AFullWavFileSaysSoAndStaysValid) {
  CScratchDir dir;
  const auto path = dir.Path("full.wav");
  const std::vector<uint8_t> bytes = ToBytes(Tone(8000, 1000, 8000));
  {
    CWavWriter wav(12000);  // a file that fills after 0.75 s of 8000 Hz mono
    ASSERT_TRUE(wav.Open(path.string(), PcmFormat{8000, 16, 1}));
    EXPECT_TRUE(wav.Write(std::span(bytes).first(8000)));
    EXPECT_FALSE(wav.IsFull());
    EXPECT_FALSE(wav.Write(std::span(bytes).subspan(8000)));
    EXPECT_TRUE(wav.IsFull());
    EXPECT_TRUE(wav.Close());
  }
  EXPECT_EQ(Probe(path, "duration"), "0.500000");
}

// With no sound server the players of the WAV tee still write the file, and say so once.
TEST(FileSoundSourceTest, WavTeeWritesTheFileWithoutASoundServer) {
  CScratchDir dir;
  const char* pszServer = std::getenv("PULSE_SERVER");
  const std::string szSaved = pszServer ? pszServer : "";
  setenv("PULSE_SERVER", ("unix:" + dir.Path("no-server").string()).c_str(), 1);
  CVirtualEventLoop loop;
  std::vector<std::string> notices;
  CWavTeeDevices devices(std::make_unique<CSoundDevices>(loop), dir.Path("heard.wav").string(),
                         [&](const std::string& szText) { notices.push_back(szText); });
  const std::vector<uint8_t> first = ToBytes(Tone(16000, 1000, 1600));
  const std::vector<uint8_t> second = ToBytes(Tone(16000, 500, 1600));
  for (const auto* pPcm : {&first, &second}) {
    std::unique_ptr<ISoundPlayer> pPlayer = devices.CreatePlayer();
    ASSERT_TRUE(pPlayer->Open(NULL_HWND, SOUND_DEVICE_AUTO, 16000, 16, 1));
    pPlayer->Write(*pPcm);
  }
  EXPECT_TRUE(devices.Finish());
  if (pszServer)
    setenv("PULSE_SERVER", szSaved.c_str(), 1);
  else
    unsetenv("PULSE_SERVER");
  EXPECT_EQ(notices.size(), 1u);
  std::vector<int16_t> expected = ToSamples(first);
  const std::vector<int16_t> rest = ToSamples(second);
  expected.insert(expected.end(), rest.begin(), rest.end());
  EXPECT_EQ(WavSamples(dir.Path("heard.wav")), expected);
}
