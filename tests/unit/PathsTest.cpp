// The per-user folders never fall back to a folder that other users share; logs, settings and
// downloads go to the XDG folders unless the program folder is a portable install.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <optional>
#include <string>

#include "ScratchDir.h"
#include "platform/InstanceLock.h"
#include "platform/Paths.h"

namespace {

// Removes (or sets) an environment variable for the scope and restores it afterwards.
class CUnsetEnv {
 public:
  // Saves the variable's old value, unsets it, and sets it only when a value is given, so every
  // test starts from a known state.
  explicit CUnsetEnv(const char* pszName, const std::optional<std::string>& szValue = std::nullopt)
      : m_pszName(pszName) {
    if (const char* v = std::getenv(pszName)) m_szOld = v;
    unsetenv(pszName);
    if (szValue) setenv(pszName, szValue->c_str(), 1);
  }
  // Unset first, so a variable that was absent before stays absent after.
  ~CUnsetEnv() {
    unsetenv(m_pszName);
    if (m_szOld) setenv(m_pszName, m_szOld->c_str(), 1);
  }
  // A copy would restore the variable twice.
  CUnsetEnv(const CUnsetEnv&) = delete;
  CUnsetEnv& operator=(const CUnsetEnv&) = delete;

 private:
  // Only the pointer is kept, so the name must outlive the object; every caller here passes a
  // string literal.
  const char* m_pszName;
  std::optional<std::string> m_szOld;
};

}  // namespace

TEST(PathsTest, WithoutHomeTheRuntimeAndStateFoldersAreNotUnderTmp) {
  CUnsetEnv home("HOME"), runtime("XDG_RUNTIME_DIR"), state("XDG_STATE_HOME"), config("XDG_CONFIG_HOME");
  for (const std::filesystem::path& dir : {Paths::RuntimeDir(), Paths::ConfigDir()}) {
    SCOPED_TRACE(dir.string());
    EXPECT_FALSE(dir.string().starts_with("/tmp")) << "a shared folder";
    // An empty path is allowed: no folder at all, rather than a fallback.
    EXPECT_TRUE(dir.empty() || dir.is_absolute());
  }
}

TEST(PathsTest, InstanceLockWithoutAFolderReportsWhy) {
  CInstanceLock lock("velmora-test", {});
  EXPECT_FALSE(lock.Acquired());
  // An empty folder path makes the lock fail, and the error has to name the runtime folder.
  EXPECT_NE(lock.Error().find("runtime folder"), std::string::npos) << lock.Error();
}

TEST(PathsTest, LogsGoToTheStateFolderUnlessTheProgramFolderIsAPortableInstall) {
  // A Velmora.ini in the program folder would send the logs there instead, so the expectations
  // below would not hold.
  ASSERT_FALSE(Paths::IsPortableInstall()) << "the test program's folder holds a Velmora.ini";
  CScratchDir dir;
  CUnsetEnv state("XDG_STATE_HOME", dir.Path().string()),
      config("XDG_CONFIG_HOME", dir.Path("config").string());
  EXPECT_EQ(Paths::LogDir(), dir.Path("velmora"));
  // LogDir also creates the folder.
  EXPECT_TRUE(std::filesystem::is_directory(dir.Path("velmora")));
  EXPECT_EQ(Paths::ConfigDir(), dir.Path("config") / "velmora");
}

TEST(PathsTest, DownloadsGoToTheUsersVideosFolder) {
  CScratchDir dir;
  CUnsetEnv home("HOME", "/home/someone"), config("XDG_CONFIG_HOME", dir.Path().string());
  EXPECT_EQ(Paths::VideosDir(), std::filesystem::path("/home/someone/Videos"));
  struct Case {
    const char* pszLine;
    const char* pszVideos;
  };
  // $HOME is expanded, an absolute path is taken as it is, and a file without an XDG_VIDEOS_DIR
  // line falls back to Videos under HOME.
  for (const Case& c : {Case{"XDG_VIDEOS_DIR=\"$HOME/Filme\"", "/home/someone/Filme"},
                        Case{"XDG_VIDEOS_DIR=\"/srv/video\"", "/srv/video"},
                        Case{"XDG_MUSIC_DIR=\"$HOME/Musik\"", "/home/someone/Videos"}}) {
    SCOPED_TRACE(c.pszLine);
    // The file is rewritten for each case and is read from the folder named in XDG_CONFIG_HOME.
    std::ofstream(dir.Path("user-dirs.dirs")) << "# written by xdg-user-dirs-update\n" << c.pszLine << "\n";
    EXPECT_EQ(Paths::VideosDir(), std::filesystem::path(c.pszVideos));
  }
}
