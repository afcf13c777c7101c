#pragma once
// Where the program finds its settings and writes its logs. The per-user folders come from the XDG
// variables or the user's home folder; without either they are empty, never a shared folder.
#include <filesystem>

namespace Paths {
// Folder of the running program file.
std::filesystem::path ProgramDir();
// Default folder of "Velmora.ini" and "CameraType.ini": the program folder when it holds
// "Velmora.ini", else $XDG_CONFIG_HOME/velmora. A run given --config-dir keeps its folder itself.
std::filesystem::path ConfigDir();
// Folder of the diagnostic logs: the program folder when writable, else $XDG_STATE_HOME/velmora.
std::filesystem::path LogDir();
void SetLogDirOverride(const std::filesystem::path& dir);
// Per-user runtime folder for the single-instance lock.
std::filesystem::path RuntimeDir();
}  // namespace Paths
