/*
 * Checks the debug logger end to end. A fixture points the log folder at a scratch directory and
 * resets logger state around each test, then each test writes lines and reads the files back byte
 * for byte. The expected file holds a dated header line, then lines made of a time stamp, the
 * level digit, the message, a space and CRLF. Further tests cover rollover to a second file,
 * symlinked names and file mode, the closed state after an assertion report, optional echo to
 * stderr, and the trace hook with its memory dump.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "ScratchDir.h"
#include "log/DebugLog.h"
#include "log/Exceptions.h"
#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace {
// Its length, 14, is the number of bytes the tests skip to reach the level digit of a line.
constexpr std::string_view kTimePrefixShape = "00:00:00:000: ";  // 0 stands for any digit

bool StartsWithTimePrefix(std::string_view szText) {
  // Text shorter than a whole stamp fails before any character is indexed.
  if (szText.size() < kTimePrefixShape.size()) return false;
  for (size_t i = 0; i < kTimePrefixShape.size(); ++i) {
    const bool bDigit = szText[i] >= '0' && szText[i] <= '9';
    // A '0' in the shape accepts any digit and any other shape character must match exactly, so
    // "12:34:56:789: " passes while "12:34:56.789: " fails at the '.'.
    if (kTimePrefixShape[i] == '0' ? !bDigit : szText[i] != kTimePrefixShape[i]) return false;
  }
  return true;
}

// Rebuilds the header the logger writes first: the version macro, " time: ", the local date and
// CRLF. It reads the clock itself, so it matches only when called on the same local day as the
// write.
std::string DateHeader() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  // localtime_r, the POSIX reentrant form, fills this caller-owned tm instead of shared static
  // storage.
  localtime_r(&now, &local);
  char szHeader[64];
  std::strftime(szHeader, sizeof szHeader, VELMORA_VERSION " time: %Y-%m-%d\r\n", &local);
  return szHeader;
}

class DebugLogFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Each test logs into its own empty scratch folder, so counting files there counts only the
    // logger's files.
    Paths::SetLogDirOverride(m_dir.Path());
    DebugLogTest::Reset();
  }
  void TearDown() override {
    // Level 0 and a reset leave no raised level or logger state for the next test; the folder
    // override is cleared last.
    SetLogLevel(0);
    DebugLogTest::Reset();
    Paths::SetLogDirOverride({});
  }

  // Log files of the folder, oldest name first.
  std::vector<fs::path> LogFiles() const {
    // For "DebugInfo.42.log", stem() gives "DebugInfo.42", extension() ".42" and substr(1) "42",
    // so files sort by that number rather than as strings; a name without such a number makes
    // stoll throw.
    std::vector<fs::path> files(fs::directory_iterator(m_dir.Path()), fs::directory_iterator{});
    std::sort(files.begin(), files.end(), [](const fs::path& a, const fs::path& b) {
      return std::stoll(a.stem().extension().string().substr(1)) <
             std::stoll(b.stem().extension().string().substr(1));
    });
    return files;
  }
  static std::string ReadFile(const fs::path& path) {
    // Binary mode keeps each CRLF exactly as written.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  std::string OnlyLogContent() const {
    const auto files = LogFiles();
    // A nonfatal check, so the caller still gets a string; with no file it gets an empty one and
    // its later finds fail.
    EXPECT_EQ(files.size(), 1u);
    return files.empty() ? std::string() : ReadFile(files.front());
  }

  CScratchDir m_dir;
};

TEST_F(DebugLogFileTest, WritesOnlyLinesUpToTheLogLevel) {
  struct Case {
    int nLogLevel;
    int nLineLevel;
    bool bWritten;
  } const cases[] = {{0, 1, false}, {2, 1, true}, {2, 2, true}, {2, 3, false}, {5, 5, true}};
  for (const Case& c : cases) {
    SetLogLevel(c.nLogLevel);
    const std::string szMessage = "level " + std::to_string(c.nLogLevel) + "/" + std::to_string(c.nLineLevel);
    // The return value reports whether the line passed the filter. A line is written when its
    // level is at most the log level, so {2, 3} is dropped and {5, 5} kept.
    EXPECT_EQ(WriteDebugLog(c.nLineLevel, "%s", szMessage.c_str()), c.bWritten) << szMessage;
    // VLOG applies the same filter, and its lines are checked alongside the plain ones.
    VLOG(c.nLineLevel, "vlog %s", szMessage.c_str());
  }
  const std::string szLog = OnlyLogContent();
  for (const Case& c : cases) {
    const std::string szMessage = "level " + std::to_string(c.nLogLevel) + "/" + std::to_string(c.nLineLevel);
    // The level digit is glued to the message, followed by a space and CRLF: log level 2 with line
    // level 1 gives "1level 2/1 \r\n".
    const std::string szLine = std::to_string(c.nLineLevel) + szMessage + " \r\n";
    const std::string szVlogLine = std::to_string(c.nLineLevel) + "vlog " + szMessage + " \r\n";
    EXPECT_EQ(szLog.find(szLine) != std::string::npos, c.bWritten) << szMessage;
    EXPECT_EQ(szLog.find(szVlogLine) != std::string::npos, c.bWritten) << szMessage;
  }
}

TEST_F(DebugLogFileTest, FirstLineIsTheDateHeaderThenPrefixedLines) {
  SetLogLevel(2);
  WriteDebugLog(2, "CDeviceManager::SelectDevice: beg { id:%d", 7);
  WriteDebugLog(1, "second");
  const std::string szLog = OnlyLogContent();
  ASSERT_TRUE(szLog.starts_with(DateHeader())) << szLog;
  const std::string szLines = szLog.substr(DateHeader().size());
  const std::string_view szFirst = "2CDeviceManager::SelectDevice: beg { id:7 \r\n";
  ASSERT_TRUE(StartsWithTimePrefix(szLines)) << szLines;
  // After the 14-character stamp come the level digit and the printf-expanded text, with "%d" and
  // 7 becoming "7".
  ASSERT_EQ(szLines.substr(kTimePrefixShape.size(), szFirst.size()), szFirst);
  // The second line begins right after the first line's CRLF, with its own stamp.
  const std::string szSecond = szLines.substr(kTimePrefixShape.size() + szFirst.size());
  ASSERT_TRUE(StartsWithTimePrefix(szSecond)) << szSecond;
  EXPECT_EQ(szSecond.substr(kTimePrefixShape.size()), "1second \r\n");
}

TEST_F(DebugLogFileTest, LongMessageIsCutToTheLineBuffer) {
  SetLogLevel(1);
  WriteDebugLog(1, "%s", std::string(400, 'x').c_str());
  const std::string szLog = OnlyLogContent();
  // "1", 258 of the 259 kept characters: the line buffer holds 259 characters and its NUL.
  ASSERT_TRUE(szLog.starts_with(DateHeader()));
  const std::string szLine = szLog.substr(DateHeader().size());
  ASSERT_TRUE(StartsWithTimePrefix(szLine));
  // Equality means nothing follows the x's: the trailing space and CRLF are cut off along with the
  // rest of the message.
  EXPECT_EQ(szLine.substr(kTimePrefixShape.size()), "1" + std::string(258, 'x'));
}

TEST_F(DebugLogFileTest, LogFileIsPrivateAndNeverOpenedThroughALink) {
  // Links under the names of the next few seconds' log files point at a file of someone else.
  const fs::path victim = m_dir.Path("victim");
  std::ofstream(victim) << "untouched";
  const fs::path links = m_dir.Path("links");
  fs::create_directory(links);
  const std::time_t now = std::time(nullptr);
  // Ten links cover the current second and the nine after it, so the name the logger picks during
  // this test is already taken by a link.
  for (std::time_t t = now; t < now + 10; ++t)
    fs::create_symlink(victim, links / ("DebugInfo." + std::to_string(t) + ".log"));
  Paths::SetLogDirOverride(links);
  SetLogLevel(1);
  WriteDebugLog(1, "through a link");
  // The victim keeps its text, so the write did not go through any of the links.
  EXPECT_EQ(ReadFile(victim), "untouched");

  // Reset drops logger state so that the next write opens a new file in the new folder.
  DebugLogTest::Reset();
  Paths::SetLogDirOverride(m_dir.Path("own"));
  fs::create_directory(m_dir.Path("own"));
  WriteDebugLog(1, "own file");
  const fs::directory_iterator files(m_dir.Path("own"));
  ASSERT_NE(files, fs::directory_iterator{});
  // Masking with perms::all keeps only the nine permission bits, and these must be owner read and
  // write alone.
  EXPECT_EQ(fs::status(files->path()).permissions() & fs::perms::all,
            fs::perms::owner_read | fs::perms::owner_write);
}

TEST_F(DebugLogFileTest, RollsOverToAFileWithALaterName) {
  SetLogLevel(1);
  WriteDebugLog(1, "first file");
  // Puts the count written so far 8 below 104857600, so "crosses the limit" still lands in the
  // first file and the write after it starts a new file.
  DebugLogTest::SetBytesWritten(104857600 - 8);
  WriteDebugLog(1, "crosses the limit");
  WriteDebugLog(1, "second file");
  const auto files = LogFiles();
  ASSERT_EQ(files.size(), 2u);
  for (const fs::path& file : files) {
    const std::string szName = file.filename().string();
    EXPECT_TRUE(szName.starts_with("DebugInfo.") && szName.ends_with(".log")) << szName;
  }
  const std::string szFirst = ReadFile(files[0]);
  const std::string szSecond = ReadFile(files[1]);
  EXPECT_NE(szFirst.find("1crosses the limit \r\n"), std::string::npos);
  EXPECT_EQ(szFirst.find("second file"), std::string::npos);
  EXPECT_NE(szSecond.find("1second file \r\n"), std::string::npos);
}

TEST_F(DebugLogFileTest, AssertionReportIsWrittenAtLevelZeroAndClosesTheLogForGood) {
  SetLogLevel(0);
  // The line of the ASSERT_REPORT below; the report names that line along with this file.
  const int nLine = __LINE__ + 1;
  EXPECT_THROW(ASSERT_REPORT("index %d out of range", 5), CMyExceptionExit);
  SetLogLevel(5);
  // After the report the log stays closed: even at level 5, a level-1 line returns false.
  EXPECT_FALSE(WriteDebugLog(1, "after the report"));
  // A second report still throws but writes nothing, which is why find and rfind of "Exception
  // Happen" must agree.
  EXPECT_THROW(ASSERT_REPORT(), CMyExceptionExit);

  const std::string szLog = OnlyLogContent();
  const std::string szReport =
      "0Exception Happen\r\nFile:" + std::string(__FILE__) + "\r\nLine:" + std::to_string(nLine) + " \r\n";
  EXPECT_NE(szLog.find(szReport), std::string::npos) << szLog;
  // The reported message keeps a "\n" before the usual " \r\n" ending.
  EXPECT_NE(szLog.find("0index 5 out of range\n \r\n"), std::string::npos) << szLog;
  EXPECT_EQ(szLog.find("after the report"), std::string::npos);
  EXPECT_EQ(szLog.find("Exception Happen"), szLog.rfind("Exception Happen"));
}

TEST_F(DebugLogFileTest, LinesGoToStderrOnlyWhenAskedFor) {
  SetLogLevel(1);
  for (const bool bAsked : {false, true}) {
    // The variable is set before Reset, so the reset logger starts with it present.
    if (bAsked) setenv("VELMORA_LOG_STDERR", "1", 1);
    DebugLogTest::Reset();
    testing::internal::CaptureStderr();
    WriteDebugLog(1, "to the debugger");
    const std::string szOutput = testing::internal::GetCapturedStderr();
    // Without the variable stderr gets nothing; with it, stderr gets the line without its time
    // stamp.
    EXPECT_EQ(szOutput == "1to the debugger \r\n", bAsked) << szOutput;
  }
  // Removed so that later tests do not echo to stderr.
  unsetenv("VELMORA_LOG_STDERR");
}

struct TraceCall {
  uint32_t dwColor;
  std::string szText;
};
// Global because the hook is a plain function pointer with no context that could carry a
// container.
std::vector<TraceCall> g_traceCalls;

// Records each hook call after checking that the logger passes command 1 and zero for both
// parameters.
void RecordTrace(int nCommand, uint32_t dwColor, const char* pszText, int nParam1, int nParam2) {
  EXPECT_EQ(nCommand, 1);
  EXPECT_EQ(nParam1, 0);
  EXPECT_EQ(nParam2, 0);
  g_traceCalls.push_back({dwColor, pszText});
}

TEST(TraceHookTest, MemoryDumpBreaksTheLineAfterEveryEighthByte) {
  g_traceCalls.clear();
  DebugLogTest::SetTraceProc(RecordTrace);
  std::vector<uint8_t> data(200);
  for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<uint8_t>(i);
  // Only the first 128 of the 200 bytes reach the hook, as the expected dump shows.
  TraceMemory(data.data(), data.size());
  TraceOut(0x0000FF, "%s", "");  // empty texts are not passed on
  TraceOut(0x0000FF, "port %d", 8101);
  // Once the hook is removed, "not traced" produces no record.
  DebugLogTest::SetTraceProc(nullptr);
  TraceOut(0, "not traced");

  std::string szDump;
  for (int i = 0; i < 128; ++i) {
    char szByte[4];
    // Each byte gets two hex digits and a separator, with a newline after every eighth byte: byte
    // 7 gives "07\n" and byte 8 gives "08 ". szByte holds those three characters and the NUL.
    std::snprintf(szByte, sizeof szByte, "%02X%c", i, (i + 1) % 8 == 0 ? '\n' : ' ');
    szDump += szByte;
  }
  ASSERT_EQ(g_traceCalls.size(), 4u);
  EXPECT_EQ(g_traceCalls[0].szText, "memory trace begin >>>> \n");
  EXPECT_EQ(g_traceCalls[1].szText, szDump);
  EXPECT_EQ(g_traceCalls[2].szText, "\nmemory trace end   >>>> \n");
  // The three dump calls share one colour of their own, while formatted text keeps the colour the
  // caller passed.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(g_traceCalls[i].dwColor, 0x808080u);
  EXPECT_EQ(g_traceCalls[3].szText, "port 8101");
  EXPECT_EQ(g_traceCalls[3].dwColor, 0x0000FFu);
}
}  // namespace
