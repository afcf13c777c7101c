#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>
#include <system_error>

#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace {
fs::path g_logOverride;

// The user's own home folder: HOME, else the account's entry; empty when neither names one. Never a
// shared folder such as /tmp, where another user could plant files or links first.
fs::path HomeDir() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  const passwd* pUser = getpwuid(getuid());
  return pUser && pUser->pw_dir && *pUser->pw_dir ? fs::path(pUser->pw_dir) : fs::path();
}

// An XDG base folder: the variable, else the folder under the home folder; empty without either.
fs::path XdgBase(const char* var, const char* fallbackUnderHome) {
  if (const char* v = std::getenv(var); v && *v) return fs::path(v);
  fs::path home = HomeDir();
  return home.empty() ? home : home / fallbackUnderHome;
}

fs::path XdgDir(const char* var, const char* fallbackUnderHome) {
  fs::path base = XdgBase(var, fallbackUnderHome);
  return base.empty() ? base : base / "velmora";
}

// XDG_VIDEOS_DIR="$HOME/..." or an absolute path, as xdg-user-dirs writes it; empty when absent.
fs::path UserDirsVideos(const fs::path& home) {
  const fs::path config = XdgBase("XDG_CONFIG_HOME", ".config");
  if (config.empty()) return {};
  std::ifstream file(config / "user-dirs.dirs");
  const std::string szKey = "XDG_VIDEOS_DIR=\"";
  std::string szLine;
  while (std::getline(file, szLine)) {
    if (!szLine.starts_with(szKey) || !szLine.ends_with('"')) continue;
    std::string szValue = szLine.substr(szKey.size(), szLine.size() - szKey.size() - 1);
    if (szValue.starts_with("$HOME/")) return home.empty() ? fs::path() : home / szValue.substr(6);
    if (szValue.starts_with("/")) return szValue;
  }
  return {};
}
}  // namespace

namespace Paths {
fs::path ProgramDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : exe.parent_path();
}

bool IsPortableInstall() {
  std::error_code ec;
  return fs::exists(ProgramDir() / "Velmora.ini", ec);
}

fs::path ConfigDir() {
  if (IsPortableInstall()) return ProgramDir();
  return XdgDir("XDG_CONFIG_HOME", ".config");
}

fs::path LogDir() {
  if (!g_logOverride.empty()) return g_logOverride;
  if (IsPortableInstall()) return ProgramDir();
  fs::path state = XdgDir("XDG_STATE_HOME", ".local/state");
  std::error_code ec;
  if (!state.empty()) fs::create_directories(state, ec);
  return state;
}

fs::path VideosDir() {
  const fs::path home = HomeDir();
  if (fs::path videos = UserDirsVideos(home); !videos.empty()) return videos;
  return home.empty() ? home : home / "Videos";
}

void SetLogDirOverride(const fs::path& dir) { g_logOverride = dir; }

fs::path RuntimeDir() {
  if (const char* v = std::getenv("XDG_RUNTIME_DIR"); v && *v && access(v, W_OK) == 0) return v;
  fs::path dir = XdgDir("XDG_STATE_HOME", ".local/state");
  std::error_code ec;
  if (!dir.empty()) fs::create_directories(dir, ec);
  return dir;
}
}  // namespace Paths
