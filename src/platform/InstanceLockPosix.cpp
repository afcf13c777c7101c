#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "platform/InstanceLock.h"

CInstanceLock::CInstanceLock(const std::string& szName, const std::filesystem::path& folder) {
  std::filesystem::path file = folder / (szName + ".lock");
  int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
    close(fd);
    return;
  }
  m_fd = fd;
}

CInstanceLock::~CInstanceLock() {
  if (m_fd >= 0) close(m_fd);  // closing releases the lock
}
