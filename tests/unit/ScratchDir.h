#pragma once
// A folder of one test's own: made fresh under the test framework's temporary root with a name no
// other test has (also when cases run side by side in several processes, or one after another in
// one process), and removed with its contents at the end.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

class CScratchDir {
 public:
  CScratchDir() {
    std::string szTemplate = (std::filesystem::path(::testing::TempDir()) / "velmora-XXXXXX").string();
    if (mkdtemp(szTemplate.data()) == nullptr)
      throw std::system_error(errno, std::generic_category(), "no scratch folder " + szTemplate);
    m_path = szTemplate;
  }
  ~CScratchDir() {
    std::error_code ec;
    std::filesystem::remove_all(m_path, ec);
  }
  CScratchDir(const CScratchDir&) = delete;
  CScratchDir& operator=(const CScratchDir&) = delete;

  // The folder itself.
  const std::filesystem::path& Path() const { return m_path; }
  // An entry inside it; need not exist. An empty name gives the folder with a trailing separator.
  std::filesystem::path Path(const std::filesystem::path& name) const { return m_path / name; }

 private:
  std::filesystem::path m_path;
};
