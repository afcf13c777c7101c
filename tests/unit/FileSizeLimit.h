#pragma once
// A full disk for the files of this process: while the scope lives, no file grows past the limit.
// A write that would cross it writes what fits, the next one fails with EFBIG (the signal it would
// raise is ignored), as writes on a disk that fills up do.
#include <sys/resource.h>

#include <csignal>
#include <cstdint>

class CFileSizeLimit {
 public:
  explicit CFileSizeLimit(uint64_t ullBytes) {
    getrlimit(RLIMIT_FSIZE, &m_old);
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = m_old;
    limit.rlim_cur = rlim_t(ullBytes);
    m_bSet = setrlimit(RLIMIT_FSIZE, &limit) == 0;
  }
  ~CFileSizeLimit() {
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
  }
  CFileSizeLimit(const CFileSizeLimit&) = delete;
  CFileSizeLimit& operator=(const CFileSizeLimit&) = delete;
  bool IsSet() const { return m_bSet; }

 private:
  rlimit m_old{};
  void (*m_oldHandler)(int) = nullptr;
  bool m_bSet = false;
};
