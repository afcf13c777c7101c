#pragma once
// Creates a folder with all its missing parents (mode 0755 before the umask), as "mkdir -p" does.
#include <string>

// True when the folder exists afterwards. A trailing '/' is allowed.
bool MakeSureDirectoryPathExists(const std::string& szDir);
