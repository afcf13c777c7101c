// A private PulseAudio server for one test (tests/support/pulse-server.sh): output
// "velmora_speaker" with its monitor, input "velmora_mic" fed through a FIFO.
#pragma once
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "AudioTestSupport.h"
#include "ScratchDir.h"

namespace AudioTest {

class CPulseServer {
 public:
  CPulseServer() {
    const std::string szServer = "unix:" + m_dir.Path("native").string();
    // Set first, so that nothing in this process can reach any other sound server.
    setenv("PULSE_SERVER", szServer.c_str(), 1);
    m_bStarted = Shell(Script() + " start " + m_dir.Path().string() + " >/dev/null");
  }
  ~CPulseServer() { Shell(Script() + " stop " + m_dir.Path().string()); }

  bool Started() const { return m_bStarted; }
  const CScratchDir& Dir() const { return m_dir; }

  // Writes 16000 Hz mono PCM into the microphone FIFO in 20 ms pieces at the pace of real time.
  void FeedMicrophone(const std::vector<int16_t>& pcm, bool bRealTime = true) const {
    const int fd = open(m_dir.Path("mic.fifo").c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    fcntl(fd, F_SETFL, 0);
    constexpr size_t PIECE = 320;
    auto next = std::chrono::steady_clock::now();
    for (size_t i = 0; i < pcm.size(); i += PIECE) {
      const size_t nBytes = std::min(PIECE, pcm.size() - i) * 2;
      ASSERT_EQ(write(fd, &pcm[i], nBytes), static_cast<ssize_t>(nBytes));
      if (bRealTime) std::this_thread::sleep_until(next += std::chrono::milliseconds(20));
    }
    close(fd);
  }

  // Records the output's monitor as 16000 Hz mono for the given time, in the background.
  class CMonitor {
   public:
    CMonitor(const CPulseServer& server, double dSeconds)
        : m_file(server.m_dir.Path() / ("monitor" + std::to_string(++server.m_nRecordings) + ".raw")) {
      m_thread = std::thread([this, dSeconds] {
        Shell("timeout " + std::to_string(dSeconds) +
              " parec -d velmora_speaker.monitor --raw --format=s16le --rate=16000 --channels=1 "
              "--latency-msec=20 > " +
              m_file.string());
      });
      // Returns once the recording runs (bounded), so that nothing played after it is missed.
      for (int i = 0; i < 100; ++i) {
        std::error_code ec;
        if (std::filesystem::file_size(m_file, ec) > 0) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    }
    ~CMonitor() {
      if (m_thread.joinable()) m_thread.join();
    }
    std::vector<int16_t> Samples() {
      m_thread.join();
      return ToSamples(ReadFile(m_file));
    }

   private:
    std::filesystem::path m_file;
    std::thread m_thread;
  };

 private:
  static std::string Script() { return std::string(VELMORA_TEST_SUPPORT_DIR) + "/pulse-server.sh"; }

  CScratchDir m_dir;
  bool m_bStarted = false;
  mutable int m_nRecordings = 0;
};

}  // namespace AudioTest
