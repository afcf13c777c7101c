#pragma once
// A camera's RTSP server: the test RTSP server script run as a child process on the camera's
// address and RTSP port, started before camsim reports ready and stopped when camsim ends.
#include <sys/types.h>

#include <cstdint>
#include <string>

#include "MediaConfig.h"

namespace camsim {

class CRtspServer {
 public:
  // Starts the script and waits until it says "ready"; throws std::runtime_error when it cannot
  // be started or does not get ready in time.
  CRtspServer(const std::string& szScript, uint32_t dwAddress, const MediaConfig& media,
              const char* pszLabel);
  ~CRtspServer();
  CRtspServer(const CRtspServer&) = delete;
  CRtspServer& operator=(const CRtspServer&) = delete;

 private:
  void Stop();

  pid_t m_pid = -1;
  int m_nOutput = -1;  // the read end of the server's standard output
  std::string m_szLabel;
};

}  // namespace camsim
