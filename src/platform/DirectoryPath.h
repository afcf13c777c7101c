#pragma once
// Creates a folder with all its missing parents (mode 0700 before the umask: only the user
// reads what the program keeps there), as "mkdir -p" does.
#include <string>

// True when the folder exists afterwards. A trailing '/' is allowed.
bool MakeSureDirectoryPathExists(const std::string& szDir);
