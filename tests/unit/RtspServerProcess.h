/*
 * Runs the test RTSP server script as a forked child whose standard output comes back through a
 * pipe. The constructor forks and execs it, and WaitReady reads that pipe until a "ready" line.
 * The destructor sends SIGTERM and escalates to SIGKILL after about five seconds. Copying is
 * deleted because the object owns the child's pid and the pipe's read end.
 */
#pragma once
// tests/media/rtsp_server.py as a child process of a test: started with its options, ready when it
// prints "ready", ended with SIGTERM. Only inside the test's isolated network namespace.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

class CRtspServerProcess {
 public:
  explicit CRtspServerProcess(std::vector<std::string> options) {
    int fds[2];
    // If the pipe fails, m_pid and m_nOutput stay -1, so WaitReady returns false at once and the
    // destructor does nothing.
    if (pipe(fds) != 0) return;
    const std::string szScript = std::string(VELMORA_SOURCE_DIR) + "/tests/media/rtsp_server.py";
    options.insert(options.begin(), szScript);
    m_pid = fork();
    if (m_pid == 0) {
      // In the child, stdout goes to the pipe's write end and both original ends are closed, so
      // the reader sees end of file once the child is gone; 127 is the exit status if execv fails.
      dup2(fds[1], STDOUT_FILENO);
      close(fds[0]);
      close(fds[1]);
      std::vector<char*> argv;
      for (std::string& option : options) argv.push_back(option.data());
      argv.push_back(nullptr);
      execv(szScript.c_str(), argv.data());
      _exit(127);
    }
    close(fds[1]);
    m_nOutput = fds[0];
  }
  ~CRtspServerProcess() {
    if (m_pid > 0) {
      kill(m_pid, SIGTERM);
      int nStatus = 0;
      // Up to 50 checks 100 ms apart, five seconds in all, before SIGKILL and a blocking wait reap
      // the child.
      for (int i = 0; i < 50 && waitpid(m_pid, &nStatus, WNOHANG) == 0; ++i) usleep(100000);
      if (waitpid(m_pid, &nStatus, WNOHANG) == 0) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, &nStatus, 0);
      }
    }
    if (m_nOutput >= 0) close(m_nOutput);
  }
  CRtspServerProcess(const CRtspServerProcess&) = delete;
  CRtspServerProcess& operator=(const CRtspServerProcess&) = delete;

  // True once the server printed "ready" within the time.
  bool WaitReady(int nTimeoutMs) {
    std::string szOutput;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    while (std::chrono::steady_clock::now() < deadline && m_nOutput >= 0) {
      pollfd fd{m_nOutput, POLLIN, 0};
      if (poll(&fd, 1, 100) <= 0) continue;
      char buffer[256];
      const ssize_t n = read(m_nOutput, buffer, sizeof buffer);
      // End of file or a read error means the child closed its output before printing ready.
      if (n <= 0) return false;
      szOutput.append(buffer, size_t(n));
      if (szOutput.find("ready\n") != std::string::npos) return true;
    }
    return false;
  }

 private:
  pid_t m_pid = -1;
  int m_nOutput = -1;
};
