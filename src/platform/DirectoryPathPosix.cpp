#include <sys/stat.h>

#include <cerrno>

#include "platform/DirectoryPath.h"

namespace {
constexpr mode_t DIRECTORY_MODE = 0700;  // the user's recordings and pictures are the user's own

bool IsDirectory(const std::string& szPath) {
  struct stat info {};
  return ::stat(szPath.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
}  // namespace

bool MakeSureDirectoryPathExists(const std::string& szDir) {
  if (szDir.empty()) return false;
  // Each prefix that ends before a '/', then the whole path.
  for (size_t nSlash = szDir.find('/', 1); nSlash != std::string::npos;
       nSlash = szDir.find('/', nSlash + 1)) {
    const std::string szPrefix = szDir.substr(0, nSlash);
    if (::mkdir(szPrefix.c_str(), DIRECTORY_MODE) != 0 && errno != EEXIST) return false;
  }
  if (::mkdir(szDir.c_str(), DIRECTORY_MODE) != 0 && errno != EEXIST) return false;
  return IsDirectory(szDir);
}
