#pragma once
// Sends the diagnostic log of one test to a scratch folder at the given level and reads it back.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "log/DebugLog.h"
#include "platform/Paths.h"

class CLogCapture {
 public:
  explicit CLogCapture(int nLevel) {
    std::string szTemplate = (std::filesystem::temp_directory_path() / "velmora-logcap-XXXXXX").string();
    m_dir = mkdtemp(szTemplate.data());
    Paths::SetLogDirOverride(m_dir);
    DebugLogTest::Reset();
    SetLogLevel(nLevel);
  }
  ~CLogCapture() {
    SetLogLevel(0);
    DebugLogTest::Reset();
    Paths::SetLogDirOverride({});
    std::error_code ec;
    std::filesystem::remove_all(m_dir, ec);
  }
  CLogCapture(const CLogCapture&) = delete;
  CLogCapture& operator=(const CLogCapture&) = delete;

  // Everything written so far, all files together.
  std::string Text() const {
    std::string szText;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir)) {
      std::ifstream file(entry.path(), std::ios::binary);
      szText.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return szText;
  }
  bool Contains(const std::string& szPart) const { return Text().find(szPart) != std::string::npos; }

 private:
  std::filesystem::path m_dir;
};
