#pragma once
// Where the program finds its settings and writes its logs. The per-user folders come from the XDG
// variables or the user's home folder; without either they are empty, never a shared folder.
#include <filesystem>

namespace Paths {
// Folder of the running program file.
std::filesystem::path ProgramDir();
// A portable install: the program folder holds "Velmora.ini", so settings and logs live there.
bool IsPortableInstall();
// Default folder of "Velmora.ini" and "CameraType.ini": the program folder of a portable install,
// else $XDG_CONFIG_HOME/velmora. A run given --config-dir keeps its folder itself.
std::filesystem::path ConfigDir();
// Folder of the diagnostic logs and crash reports: the program folder of a portable install, else
// $XDG_STATE_HOME/velmora (made when missing).
std::filesystem::path LogDir();
// The user's videos folder: XDG_VIDEOS_DIR of $XDG_CONFIG_HOME/user-dirs.dirs, else ~/Videos; empty
// without a home folder.
std::filesystem::path VideosDir();
void SetLogDirOverride(const std::filesystem::path& dir);
// Per-user runtime folder for the single-instance lock.
std::filesystem::path RuntimeDir();
}  // namespace Paths
