// The live players against a real RTSP server (tests/media/rtsp_server.py, GStreamer) inside the
// test's network namespace: pictures of the stream's size that are not blank, the tone of the
// sound track at its frequency, volume, snapshot; and the choice of the backend.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <mutex>
#include <numbers>
#include <thread>

#include "LogCapture.h"
#include "NetTestSupport.h"
#include "RtspServerProcess.h"
#include "ScratchDir.h"
#include "TestTimeouts.h"
#include "VideoTestSupport.h"
#include "media/FfmpegLivePlayer.h"
#include "media/LivePlayer.h"
#include "media/VlcLivePlayer.h"

using namespace mediatest;

namespace {

// Collects the sound passed to the player's PCM callback, first channel only; the mutex is needed
// because Add runs on the player's thread while the test polls Samples.
class CPcmRecorder {
 public:
  void Add(const int16_t* pSamples, size_t nFrames, uint32_t nRate, uint32_t nChannels) {
    std::lock_guard lock(m_mutex);
    m_nRate = nRate;
    m_nChannels = nChannels;
    // Samples are interleaved, so frame i starts at i * nChannels; with two channels frame 3
    // begins at index 6.
    for (size_t i = 0; i < nFrames; ++i) m_samples.push_back(pSamples[i * nChannels]);  // first channel
  }
  // Returns a copy of all samples so far, with the rate and channel count of the latest Add.
  std::vector<int16_t> Samples(uint32_t& nRate, uint32_t& nChannels) const {
    std::lock_guard lock(m_mutex);
    nRate = m_nRate;
    nChannels = m_nChannels;
    return m_samples;
  }

 private:
  mutable std::mutex m_mutex;
  std::vector<int16_t> m_samples;
  uint32_t m_nRate = 0, m_nChannels = 0;
};

// The strongest frequency between 100 and 4000 Hz (Goertzel power, 1 Hz steps) of the last second.
double DominantFrequency(const std::vector<int16_t>& samples, uint32_t nRate) {
  // Only the last second is used: at most nRate samples taken from the end, e.g. the final 16000
  // of a longer 16 kHz recording.
  const size_t nCount = std::min<size_t>(samples.size(), nRate);
  const int16_t* p = samples.data() + samples.size() - nCount;
  double dBest = 0, dBestPower = -1;
  // Frequencies at or above half the rate are skipped, so at 8000 Hz the scan ends at 3999 Hz.
  for (int nHz = 100; nHz <= 4000 && double(nHz) < nRate / 2.0; ++nHz) {
    const double dCoeff = 2 * std::cos(2 * std::numbers::pi * nHz / nRate);
    double s1 = 0, s2 = 0;
    for (size_t i = 0; i < nCount; ++i) {
      // The Goertzel recurrence for one frequency keeps only the last two states.
      const double s0 = p[i] + dCoeff * s1 - s2;
      s2 = s1;
      s1 = s0;
    }
    // The power of that frequency comes from the final two states; the strict comparison keeps the
    // lowest of equal peaks.
    const double dPower = s1 * s1 + s2 * s2 - dCoeff * s1 * s2;
    if (dPower > dBestPower) {
      dBestPower = dPower;
      dBest = nHz;
    }
  }
  return dBest;
}

double PeakLevel(const std::vector<int16_t>& samples) {
  int nPeak = 0;
  // Widened to int before abs, since -32768 has no positive int16_t counterpart.
  for (int16_t s : samples) nPeak = std::max(nPeak, std::abs(int(s)));
  return nPeak;
}

// Standard deviation of the colour bytes: a blank picture has about none.
double Spread(const KeptPicture& picture) {
  double dSum = 0, dSquares = 0;
  size_t n = 0;
  // Every seventh four-byte pixel (a 28-byte stride) is sampled, first three bytes only; the
  // variance is the mean of squares minus the squared mean.
  for (size_t i = 0; i < picture.pixels.size(); i += 4 * 7) {
    for (int c = 0; c < 3; ++c) {
      dSum += picture.pixels[i + c];
      dSquares += double(picture.pixels[i + c]) * picture.pixels[i + c];
      ++n;
    }
  }
  const double dMean = dSum / double(n);
  return std::sqrt(dSquares / double(n) - dMean * dMean);
}

template <typename Done>
bool WaitFor(Done done, int nTimeoutMs) {
  // Polls every 50 ms until the deadline from WaitLimitMs, then checks once more so a condition
  // met during the last sleep still counts.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(WaitLimitMs(nTimeoutMs));
  while (std::chrono::steady_clock::now() < deadline) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return done();
}

// One stream of the server: its --audio value, its path, and the picture size and sample rate the
// player must report.
struct StreamCase {
  const char* pszAudio;
  const char* pszPath;
  uint32_t nWidth, nHeight;
  uint32_t nRate;
};

}  // namespace

class FfmpegLivePlayerStream : public ::testing::TestWithParam<StreamCase> {};

TEST_P(FfmpegLivePlayerStream, PicturesSoundAndSnapshot) {
  REQUIRE_NETNS();
  const StreamCase& c = GetParam();
  // The server sends 640x360 with a 1000 Hz tone; the path decides the size that arrives, e.g.
  // 320x180 for sub.h264.
  CRtspServerProcess server({"--port", "8554", "--size", "640x360", "--audio", c.pszAudio, "--tone", "1000"});
  ASSERT_TRUE(server.WaitReady(15000));
  CKeepingSink sink(25);
  CPcmRecorder pcm;
  CFfmpegLivePlayer player(
      {&sink, [&](const int16_t* p, size_t n, uint32_t r, uint32_t ch) { pcm.Add(p, n, r, ch); }});
  ASSERT_TRUE(player.Play(std::string("rtsp://127.0.0.1:8554/") + c.pszPath));
  EXPECT_TRUE(player.IsPlaying());
  EXPECT_TRUE(player.SetVolume(100));
  uint32_t nRate = 0, nChannels = 0;
  // Waits for 40 pictures and over two seconds of sound, e.g. more than 32000 samples at 16 kHz; a
  // failure prints both counts and the transport.
  ASSERT_TRUE(WaitFor(
      [&] { return sink.Count() >= 40 && pcm.Samples(nRate, nChannels).size() > c.nRate * 2; }, 20000))
      << sink.Count() << " pictures, " << pcm.Samples(nRate, nChannels).size() << " samples over "
      << player.GetStats().szTransport;

  const std::vector<KeptPicture> pictures = sink.Pictures();
  EXPECT_EQ(pictures.back().nWidth, c.nWidth);
  EXPECT_EQ(pictures.back().nHeight, c.nHeight);
  // A spread over 20 shows the last picture is not blank; a PSNR under 60 between first and last
  // shows the content changed.
  EXPECT_GT(Spread(pictures.back()), 20.0);
  EXPECT_LT(Psnr(pictures.front().pixels.data(), pictures.back().pixels.data(), size_t(c.nWidth) * c.nHeight),
            60.0);  // the picture moves

  const std::vector<int16_t> samples = pcm.Samples(nRate, nChannels);
  EXPECT_EQ(nRate, c.nRate);
  EXPECT_EQ(nChannels, 1u);
  // The tone must be found within 20 Hz of 1000 and peak above 5000.
  EXPECT_NEAR(DominantFrequency(samples, nRate), 1000.0, 20.0);
  EXPECT_GT(PeakLevel(samples), 5000);

  CScratchDir dir;
  ASSERT_TRUE(player.Snapshot(dir.Path("live.png")));
  EXPECT_EQ(ProbeSize(dir.Path("live.png")), std::to_string(c.nWidth) + "x" + std::to_string(c.nHeight));

  const LivePlayerStats stats = player.GetStats();
  // With a server that allows UDP the player stays on it, with no decode errors.
  EXPECT_EQ(stats.szTransport, "udp");
  EXPECT_EQ(stats.dwDecodeErrors, 0u);

  // Volume 0 mutes the sound that follows.
  player.SetVolume(0);
  // The wait lets sound decoded before the change arrive first, so nBefore marks where muted sound
  // starts; the next half second, e.g. 8000 samples at 16 kHz, must all be zero.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // what was decoded before
  const size_t nBefore = pcm.Samples(nRate, nChannels).size();
  ASSERT_TRUE(WaitFor([&] { return pcm.Samples(nRate, nChannels).size() > nBefore + nRate / 2; }, 5000));
  const std::vector<int16_t> muted = pcm.Samples(nRate, nChannels);
  EXPECT_EQ(PeakLevel(std::vector<int16_t>(muted.begin() + ptrdiff_t(nBefore), muted.end())), 0);

  // After Stop the player is not playing and SetVolume fails.
  player.Stop();
  EXPECT_FALSE(player.IsPlaying());
  EXPECT_FALSE(player.SetVolume(100));
}

// H.264 with AAC, the sub stream with PCMU at 8 kHz, and H.265 with AAC.
INSTANTIATE_TEST_SUITE_P(Rtsp, FfmpegLivePlayerStream,
                         ::testing::Values(StreamCase{"aac", "main.h264", 640, 360, 16000},
                                           StreamCase{"pcmu", "sub.h264", 320, 180, 8000},
                                           StreamCase{"aac", "main.h265", 640, 360, 16000}));

// The server takes TCP only, so UDP brings no pictures and the player must switch; the captured
// log is printed on failure.
TEST(FfmpegLivePlayer, FallsBackToTcpWhenUdpBringsNothing) {
  REQUIRE_NETNS();
  CLogCapture log(4);
  CRtspServerProcess server({"--port", "8554", "--size", "320x240", "--audio", "none", "--tcp-only"});
  ASSERT_TRUE(server.WaitReady(15000));
  CKeepingSink sink(1);
  CFfmpegLivePlayer player({&sink, {}});
  ASSERT_TRUE(player.Play("rtsp://127.0.0.1:8554/main.h264"));
  ASSERT_TRUE(WaitFor([&] { return sink.Count() >= 10; }, 20000)) << sink.Count() << " pictures\n"
                                                                  << log.Text();
  EXPECT_EQ(player.GetStats().szTransport, "tcp");
  EXPECT_EQ(sink.Pictures().back().nWidth, 320u);
}

// A snapshot asked for as soon as the first picture is shown finds that picture.
TEST(FfmpegLivePlayer, SnapshotOfTheFirstPictureShown) {
  REQUIRE_NETNS();
  CRtspServerProcess server({"--port", "8554", "--size", "320x240", "--audio", "none"});
  ASSERT_TRUE(server.WaitReady(15000));
  CScratchDir dir;
  // Snapshot is called inside OnVideoPicture, on the thread delivering pictures, for the first
  // picture only; m_nResult stays -1 until then and is atomic because the test thread polls it.
  class CSnapshotAtFirstPicture final : public IFrameSink {
   public:
    explicit CSnapshotAtFirstPicture(std::string szPath) : m_szPath(std::move(szPath)) {}
    void OnVideoPicture(const VideoPicture&) override {
      if (m_pPlayer && m_nResult < 0) m_nResult = m_pPlayer->Snapshot(m_szPath) ? 1 : 0;
    }
    CFfmpegLivePlayer* m_pPlayer = nullptr;
    std::atomic<int> m_nResult{-1};

   private:
    const std::string m_szPath;
  } sink(dir.Path("first.png"));
  CFfmpegLivePlayer player({&sink, {}});
  // Set after the player exists, since the player is built with the sink.
  sink.m_pPlayer = &player;
  ASSERT_TRUE(player.Play("rtsp://127.0.0.1:8554/main.h264"));
  ASSERT_TRUE(WaitFor([&] { return sink.m_nResult >= 0; }, 20000));
  player.Stop();
  EXPECT_EQ(sink.m_nResult, 1);
  EXPECT_EQ(ProbeSize(dir.Path("first.png")), "320x240");
}

// Nothing listens on port 8555, yet Play returns true; no picture arrives, the snapshot has
// nothing to save and no transport is ever reported.
TEST(FfmpegLivePlayer, NoServerShowsNothingAndEnds) {
  REQUIRE_NETNS();
  CKeepingSink sink;
  CFfmpegLivePlayer player({&sink, {}});
  ASSERT_TRUE(player.Play("rtsp://127.0.0.1:8555/main.h264"));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_EQ(sink.Count(), 0u);
  EXPECT_FALSE(player.Snapshot("/nonexistent/none.png"));
  player.Stop();
  EXPECT_EQ(player.GetStats().szTransport, "");
}

TEST(LivePlayerChoice, FallsBackToFfmpegWhenLibvlcCannotPlayRtsp) {
  // Debian's libvlc has no RTSP client module, so it does not know "--no-rtsp-tcp". The probe says so
  // without libvlc's complaint reaching the standard error.
  testing::internal::CaptureStderr();
  // Probes whether libvlc takes the live options, with its complaint kept off standard error.
  const bool bAccepts = CVlcLivePlayer::AcceptsLiveOptions();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_FALSE(bAccepts);
  // Create with default options fails, while --network-caching alone works; CreateLivePlayer then
  // picks ffmpeg and its reason names the options libvlc_new rejected.
  EXPECT_EQ(CVlcLivePlayer::Create({}), nullptr);
  EXPECT_NE(CVlcLivePlayer::Create({}, {"--network-caching=300"}), nullptr);  // libvlc itself works
  const LivePlayerChoice choice = CreateLivePlayer({});
  ASSERT_NE(choice.pPlayer, nullptr);
  EXPECT_STREQ(choice.pPlayer->BackendName(), "ffmpeg");
  EXPECT_NE(choice.szReason.find("libvlc_new rejected --network-caching=300 --no-rtsp-tcp"),
            std::string::npos);
}

TEST(VlcLivePlayer, VideoCallbacksDeliverPicturesOfAFile) {
  // The RTSP options are refused here, so the callbacks are checked on a local file.
  CKeepingSink sink(5);
  std::unique_ptr<CVlcLivePlayer> pPlayer =
      CVlcLivePlayer::Create({&sink, {}}, {"--network-caching=300", "--no-audio"});
  ASSERT_NE(pPlayer, nullptr);
  ASSERT_TRUE(pPlayer->Play("file://" + MediaPath("h264_640x360.h264")));
  ASSERT_TRUE(WaitFor([&] { return sink.Count() >= 5; }, 10000));
  const KeptPicture picture = sink.Pictures().back();
  EXPECT_EQ(picture.nWidth, 640u);
  EXPECT_EQ(picture.nHeight, 360u);
  EXPECT_GT(Spread(picture), 20.0);
  // The fourth byte of each pixel, which Spread skips, must be 0xFF.
  EXPECT_EQ(picture.pixels[3], 0xFF);
  pPlayer->Stop();
  EXPECT_FALSE(pPlayer->IsPlaying());
  // After Stop the player reports not playing and refuses volume changes.
  EXPECT_FALSE(pPlayer->SetVolume(50));
}
