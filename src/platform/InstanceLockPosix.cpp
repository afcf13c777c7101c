/*
 * Takes a non-blocking exclusive flock on a per-name file in the given folder and keeps the
 * descriptor open for the object's life.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/InstanceLock.h"

CInstanceLock::CInstanceLock(const std::string& szName, const std::filesystem::path& folder) {
  if (folder.empty()) {
    m_szError = "no private runtime folder for the lock file (neither XDG_RUNTIME_DIR nor a home folder)";
    return;
  }
  std::filesystem::path file = folder / (szName + ".lock");
  int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) {
    m_szError = "cannot open the lock file " + file.string() + ": " + std::strerror(errno);
    return;
  }
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // EWOULDBLOCK means another process holds the lock, which leaves Error empty.
    if (errno != EWOULDBLOCK) m_szError = "cannot lock " + file.string() + ": " + std::strerror(errno);
    close(fd);
    return;
  }
  m_fd = fd;
}

CInstanceLock::~CInstanceLock() {
  if (m_fd >= 0) close(m_fd);  // closing releases the lock
}
