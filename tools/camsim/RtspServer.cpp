/*
 * Runs the RTSP server script as a forked child whose standard output goes into a pipe. The
 * constructor blocks until the child prints the ready line. Stop closes the pipe, asks the child
 * to end with SIGTERM and falls back to SIGKILL. Both the failed-start path and the destructor go
 * through Stop.
 */
#include "RtspServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>
#include <vector>

#include "ScenarioValues.h"
#include "SimLog.h"

namespace camsim {
namespace {

constexpr int kReadyTimeout_ms = 20000;
constexpr int kStopTimeout_ms = 3000;
constexpr char kReadyLine[] = "ready\n";

// The child: stdout to the pipe, dies with camsim, runs the script (its own interpreter line).
[[noreturn]] void RunChild(int nPipe, const std::vector<std::string>& args) {
  // The kernel sends SIGTERM to the child when its parent dies, so the server does not outlive
  // camsim.
  prctl(PR_SET_PDEATHSIG, SIGTERM);
  // dup2 gives the copy on stdout without close-on-exec, so it survives execv, while the pipe2
  // descriptors, created with O_CLOEXEC, are closed.
  dup2(nPipe, STDOUT_FILENO);
  close(nPipe);
  std::vector<char*> argv;
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execv(argv[0], argv.data());
  // This is reached only when execv fails; the child's exit closes the write end, and the parent
  // then reads end of output.
  _exit(127);
}

// Reads the child's output until the ready line, the end of output or the time-out.
bool WaitForReady(int nPipe) {
  std::string output;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kReadyTimeout_ms);
  // Output is kept across reads, so a ready line split over two reads is still found.
  while (output.find(kReadyLine) == std::string::npos) {
    auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd fd{nPipe, POLLIN, 0};
    // A poll time-out or error goes round the loop again, and the deadline check decides.
    if (poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
    char buffer[256];
    ssize_t n = read(nPipe, buffer, sizeof buffer);
    // A read of 0 means end of output: the child has exited or closed stdout without saying ready.
    if (n <= 0) return false;
    output.append(buffer, static_cast<size_t>(n));
  }
  return true;
}

}  // namespace

CRtspServer::CRtspServer(const std::string& szScript, uint32_t dwAddress, const MediaConfig& media,
                         const char* pszLabel)
    : m_szLabel(pszLabel) {
  std::vector<std::string> args{szScript,
                                "--port",
                                std::to_string(media.usRtspPort),
                                "--bind",
                                FormatAddress(dwAddress),
                                "--size",
                                media.szRtspSize,
                                "--fps",
                                std::to_string(media.uFrameRate),
                                "--audio",
                                media.szRtspAudio};
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe for the RTSP server failed");
  m_pid = fork();
  if (m_pid == 0) RunChild(fds[1], args);
  // The parent drops its write end at once; without that, the pipe would never report end of
  // output when the child exits.
  close(fds[1]);
  if (m_pid < 0) {
    close(fds[0]);
    throw std::runtime_error("fork for the RTSP server failed");
  }
  m_nOutput = fds[0];  // kept open so that the server never writes into a closed pipe
  if (!WaitForReady(m_nOutput)) {
    Stop();
    throw std::runtime_error(m_szLabel + ": the RTSP server " + szScript + " did not get ready on " +
                             FormatAddress(dwAddress) + ":" + std::to_string(media.usRtspPort));
  }
  LogVerbose("%s: RTSP server on %s:%u (process %d)", pszLabel, FormatAddress(dwAddress).c_str(),
             media.usRtspPort, static_cast<int>(m_pid));
}

CRtspServer::~CRtspServer() { Stop(); }

void CRtspServer::Stop() {
  if (m_nOutput >= 0) close(m_nOutput);
  m_nOutput = -1;
  // m_pid is set to -1 once the child is reaped, so any later call returns here.
  if (m_pid <= 0) return;
  kill(m_pid, SIGTERM);
  // Polls every 20 ms, up to 150 times within the 3000 ms limit, before killing the child.
  for (int waited_ms = 0; waited_ms < kStopTimeout_ms; waited_ms += 20) {
    if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
      m_pid = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  LogError("%s: the RTSP server did not stop; killed", m_szLabel.c_str());
  kill(m_pid, SIGKILL);
  waitpid(m_pid, nullptr, 0);
  m_pid = -1;
}

}  // namespace camsim
