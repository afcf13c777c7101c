#pragma once
// Sends the diagnostic log of one test to a scratch folder at the given level and reads it back.
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "ScratchDir.h"
#include "log/DebugLog.h"
#include "platform/Paths.h"

class CLogCapture {
 public:
  explicit CLogCapture(int nLevel) {
    Paths::SetLogDirOverride(m_dir.Path());
    DebugLogTest::Reset();
    SetLogLevel(nLevel);
  }
  ~CLogCapture() {
    SetLogLevel(0);
    DebugLogTest::Reset();
    Paths::SetLogDirOverride({});
  }
  CLogCapture(const CLogCapture&) = delete;
  CLogCapture& operator=(const CLogCapture&) = delete;

  // Everything written so far, all files together.
  std::string Text() const {
    std::string szText;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.Path())) {
      std::ifstream file(entry.path(), std::ios::binary);
      szText.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    }
    return szText;
  }
  bool Contains(const std::string& szPart) const { return Text().find(szPart) != std::string::npos; }

 private:
  CScratchDir m_dir;
};
