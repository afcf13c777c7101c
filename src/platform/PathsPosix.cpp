#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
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

fs::path XdgDir(const char* var, const char* fallbackUnderHome) {
  if (const char* v = std::getenv(var); v && *v) return fs::path(v) / "velmora";
  fs::path home = HomeDir();
  return home.empty() ? home : home / fallbackUnderHome / "velmora";
}
}  // namespace

namespace Paths {
fs::path ProgramDir() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  return ec ? fs::current_path() : exe.parent_path();
}

fs::path ConfigDir() {
  fs::path dir = ProgramDir();
  std::error_code ec;
  if (fs::exists(dir / "Velmora.ini", ec)) return dir;
  return XdgDir("XDG_CONFIG_HOME", ".config");
}

fs::path LogDir() {
  if (!g_logOverride.empty()) return g_logOverride;
  fs::path dir = ProgramDir();
  if (access(dir.c_str(), W_OK) == 0) return dir;
  fs::path state = XdgDir("XDG_STATE_HOME", ".local/state");
  std::error_code ec;
  if (!state.empty()) fs::create_directories(state, ec);
  return state;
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
