#pragma once
// Single-instance lock: a lock file in the user's runtime folder, held until the process ends.
#include <filesystem>
#include <string>

class CInstanceLock {
 public:
  // Tries to take the lock named szName; Acquired() tells whether this process holds it.
  CInstanceLock(const std::string& szName, const std::filesystem::path& folder);
  ~CInstanceLock();
  CInstanceLock(const CInstanceLock&) = delete;
  CInstanceLock& operator=(const CInstanceLock&) = delete;

  bool Acquired() const { return m_fd >= 0; }

 private:
  int m_fd = -1;
};
