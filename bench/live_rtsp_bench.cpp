// CPU of one live 1920x1080 RTSP stream end to end through the FFmpeg live player: RTSP over UDP,
// H.264 and AAC decoding, conversion to the frame sink's 32-bit pixels and to 16-bit PCM. Beside it,
// in the same run, the ffmpeg program reads the same stream for the same time with "-f null". The
// server (tests/media/rtsp_server.py) runs on 127.0.0.1:8554; its own CPU is not counted.
//
//   scripts/netns-run.sh -- BUILD/bench/live_rtsp_bench [SECONDS]     (default 20)
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>

#include "BenchClock.h"
#include "media/FfmpegLivePlayer.h"

namespace {

class CCountingSink final : public IFrameSink {
 public:
  void OnVideoPicture(const VideoPicture& picture) override {
    m_nPictures += 1;
    m_nWidth = picture.nWidth;
  }
  std::atomic<uint32_t> m_nPictures{0};
  std::atomic<uint32_t> m_nWidth{0};
};

// The test server as a child whose stdout we read for "ready"; the pipe stays open while it runs.
pid_t StartServer() {
  int fds[2];
  if (pipe(fds) != 0) return -1;
  const std::string szScript = std::string(VELMORA_SOURCE_DIR) + "/tests/media/rtsp_server.py";
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], STDOUT_FILENO);
    close(fds[0]);
    execl(szScript.c_str(), szScript.c_str(), "--port", "8554", "--size", "1920x1080", "--fps", "25",
          "--audio", "aac", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(fds[1]);
  char buffer[64];
  std::string szOutput;
  ssize_t n;
  while (szOutput.find("ready") == std::string::npos && (n = read(fds[0], buffer, sizeof buffer)) > 0)
    szOutput.append(buffer, size_t(n));
  return szOutput.find("ready") != std::string::npos ? pid : -1;
}

}  // namespace

int main(int argc, char** argv) {
  if (!std::getenv("VELMORA_NETNS")) {
    std::fprintf(stderr, "run inside scripts/netns-run.sh\n");
    return 2;
  }
  const int nSeconds = argc > 1 ? std::atoi(argv[1]) : 20;
  const pid_t server = StartServer();
  if (server < 0) {
    std::fprintf(stderr, "the RTSP server did not start\n");
    return 1;
  }
  const std::string szUrl = "rtsp://127.0.0.1:8554/main.h264";

  CCountingSink sink;
  std::atomic<uint64_t> nPcmFrames{0};
  double dOurCpu;
  {
    CFfmpegLivePlayer player({&sink, [&](const int16_t*, size_t n, uint32_t, uint32_t) { nPcmFrames += n; }});
    const double dStart = CpuSeconds(RUSAGE_SELF);
    player.Play(szUrl);
    std::this_thread::sleep_for(std::chrono::seconds(nSeconds));
    player.Stop();
    dOurCpu = CpuSeconds(RUSAGE_SELF) - dStart;
  }
  const double dStart = CpuSeconds(RUSAGE_CHILDREN);
  const std::string szCommand =
      "ffmpeg -v error -rtsp_transport udp -i " + szUrl + " -t " + std::to_string(nSeconds) + " -f null -";
  if (std::system(szCommand.c_str()) != 0) std::fprintf(stderr, "failed: %s\n", szCommand.c_str());
  const double dFfmpegCpu = CpuSeconds(RUSAGE_CHILDREN) - dStart;
  kill(server, SIGTERM);
  waitpid(server, nullptr, 0);

  std::printf("live 1920x1080 25 fps H.264 + AAC over RTSP/UDP, %d s\n", nSeconds);
  std::printf("CFfmpegLivePlayer: %u pictures (%u wide), %llu PCM frames, CPU %.2f s = %.1f %% of one core\n",
              sink.m_nPictures.load(), sink.m_nWidth.load(),
              static_cast<unsigned long long>(nPcmFrames.load()), dOurCpu, 100.0 * dOurCpu / nSeconds);
  std::printf("ffmpeg -f null:    CPU %.2f s = %.1f %% of one core (decode only, no conversion)\n",
              dFfmpegCpu, 100.0 * dFfmpegCpu / nSeconds);
  std::printf("ratio ours / ffmpeg: %.2f\n", dOurCpu / dFfmpegCpu);
  return sink.m_nPictures > 0 ? 0 : 1;
}
