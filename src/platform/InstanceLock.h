#pragma once
// Single-instance lock: a lock file in the user's runtime folder, held until the process ends.
#include <filesystem>
#include <string>

class CInstanceLock {
 public:
  // Tries to take the lock named szName. Acquired(): this process holds it; otherwise Error() is
  // empty when another process holds it, else it says why the lock could not be taken.
  CInstanceLock(const std::string& szName, const std::filesystem::path& folder);
  ~CInstanceLock();
  CInstanceLock(const CInstanceLock&) = delete;
  CInstanceLock& operator=(const CInstanceLock&) = delete;

  bool Acquired() const { return m_fd >= 0; }
  const std::string& Error() const { return m_szError; }

 private:
  int m_fd = -1;
  std::string m_szError;
};
