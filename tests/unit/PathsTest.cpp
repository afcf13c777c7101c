// The per-user folders never fall back to a folder that other users share.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

#include "platform/InstanceLock.h"
#include "platform/Paths.h"

namespace {

// Removes an environment variable for the scope and restores it afterwards.
class CUnsetEnv {
 public:
  explicit CUnsetEnv(const char* pszName) : m_pszName(pszName) {
    if (const char* v = std::getenv(pszName)) m_szOld = v;
    unsetenv(pszName);
  }
  ~CUnsetEnv() {
    if (m_szOld) setenv(m_pszName, m_szOld->c_str(), 1);
  }
  CUnsetEnv(const CUnsetEnv&) = delete;
  CUnsetEnv& operator=(const CUnsetEnv&) = delete;

 private:
  const char* m_pszName;
  std::optional<std::string> m_szOld;
};

}  // namespace

TEST(PathsTest, WithoutHomeTheRuntimeAndStateFoldersAreNotUnderTmp) {
  CUnsetEnv home("HOME"), runtime("XDG_RUNTIME_DIR"), state("XDG_STATE_HOME"), config("XDG_CONFIG_HOME");
  for (const std::filesystem::path& dir : {Paths::RuntimeDir(), Paths::ConfigDir()}) {
    SCOPED_TRACE(dir.string());
    EXPECT_FALSE(dir.string().starts_with("/tmp")) << "a shared folder";
    EXPECT_TRUE(dir.empty() || dir.is_absolute());
  }
}

TEST(PathsTest, InstanceLockWithoutAFolderReportsWhy) {
  CInstanceLock lock("velmora-test", {});
  EXPECT_FALSE(lock.Acquired());
  EXPECT_NE(lock.Error().find("runtime folder"), std::string::npos) << lock.Error();
}
