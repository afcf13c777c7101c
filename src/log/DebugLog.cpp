// Diagnostic log: levelled lines in "DebugInfo.<seconds>.log" in the log folder, and the assertion report.
#include "log/DebugLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <string>

#include "log/Exceptions.h"
#include "platform/Paths.h"

namespace {
// Bound for one formatted message and for one output line; snprintf cuts longer text to fit.
constexpr size_t kLineBufferSize = 260;
constexpr uint32_t kRollOverBytes = 104857600;  // 100 MiB

// Shared by all threads. Every field except bEnabled is read and written only while the mutex is
// held.
struct LogState {
  std::mutex mutex;
  std::atomic<bool> bEnabled{true};
  int nFile = -1;
  bool bOpenFailed = false;  // no file for the rest of the run
  // Date of the last header line. The first line of the run gets a header, and another is written
  // whenever the local date changes; roll-over does not reset it.
  int nLastYear = 0;
  int nLastMonth = 0;
  int nLastDay = 0;
  uint32_t dwBytesWritten = 0;
  int64_t llLastFileSeconds = 0;  // time value in the name of the last file opened
  int nDebuggerOutput = -1;       // -1 not read yet, else whether VELMORA_LOG_STDERR=1
};

// Messages whose level is above this are dropped; with the default of 0, only level 0 or lower is
// written.
std::atomic<int> g_nLogLevel{0};

LogState& State() {
  static LogState state;
  return state;
}

void WriteBytes(LogState& state, const char* pData, size_t nLength) {
  while (nLength > 0) {
    const ssize_t nWritten = write(state.nFile, pData, nLength);
    // After a failed or zero-length write, the rest of the data is dropped; dwBytesWritten counts
    // only bytes actually written.
    if (nWritten <= 0) return;  // write errors are ignored
    state.dwBytesWritten += static_cast<uint32_t>(nWritten);
    pData += nWritten;
    nLength -= static_cast<size_t>(nWritten);
  }
}

void SendToDebugger(LogState& state, const char* pszLine) {
  if (state.nDebuggerOutput < 0) {
    const char* pszFlag = std::getenv("VELMORA_LOG_STDERR");
    // Read on the first line only and cached until Reset.
    state.nDebuggerOutput = pszFlag && std::strcmp(pszFlag, "1") == 0;
  }
  if (state.nDebuggerOutput) std::fputs(pszLine, stderr);
}

// A new file per run and per roll-over; a roll-over within the same second takes the next number.
bool OpenLogFile(LogState& state) {
  int64_t llSeconds = static_cast<int64_t>(std::time(nullptr));
  // Example: two files opened in second 1000 get the names ".1000.log" and ".1001.log", so each
  // name is later than the one before.
  if (llSeconds <= state.llLastFileSeconds) llSeconds = state.llLastFileSeconds + 1;
  const std::string szName = "DebugInfo." + std::to_string(llSeconds) + ".log";
  const std::filesystem::path dir = Paths::LogDir();
  // Private to the user, and never through a link planted under the log's name.
  state.nFile = dir.empty() ? -1
                            : open((dir / szName).c_str(),
                                   O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (state.nFile < 0) {
    // After a failed open, later lines go only to stderr (when enabled), and opening is not tried
    // again until Reset.
    state.bOpenFailed = true;
    return false;
  }
  state.llLastFileSeconds = llSeconds;
  return true;
}

void CloseLogFile(LogState& state) {
  if (state.nFile >= 0) close(state.nFile);
  state.nFile = -1;
  state.dwBytesWritten = 0;
}

// Writes one formatted message whatever the log level.
bool WriteLogLine(int nLevel, const char* pszMessage) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  if (!state.bEnabled) return false;

  char szLine[kLineBufferSize];
  // The level digit comes directly before the message: level 2 with "abc" gives "2abc \r\n".
  std::snprintf(szLine, sizeof szLine, "%d%s \r\n", nLevel, pszMessage);
  // The file is opened lazily, on the first line after start or after a roll-over.
  if (state.nFile < 0) {
    if (state.bOpenFailed) {
      SendToDebugger(state, szLine);
      return false;
    }
    if (!OpenLogFile(state)) return false;
  }
  SendToDebugger(state, szLine);

  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  tm local{};
  localtime_r(&now.tv_sec, &local);
  const int nYear = local.tm_year + 1900;
  const int nMonth = local.tm_mon + 1;
  // A header with the version and date is written whenever the date differs from the last one
  // written.
  if (nYear != state.nLastYear || nMonth != state.nLastMonth || local.tm_mday != state.nLastDay) {
    char szHeader[kLineBufferSize];
    std::snprintf(szHeader, sizeof szHeader, "%s time: %04d-%02d-%02d\r\n", VELMORA_VERSION, nYear, nMonth,
                  local.tm_mday);
    WriteBytes(state, szHeader, std::strlen(szHeader));
    state.nLastYear = nYear;
    state.nLastMonth = nMonth;
    state.nLastDay = local.tm_mday;
  }
  char szPrefix[32];
  std::snprintf(szPrefix, sizeof szPrefix, "%02d:%02d:%02d:%03d: ", local.tm_hour, local.tm_min, local.tm_sec,
                static_cast<int>(now.tv_nsec / 1000000));
  WriteBytes(state, szPrefix, std::strlen(szPrefix));
  WriteBytes(state, szLine, std::strlen(szLine));

  // The size check runs after the whole line, so a file can go past 100 MiB by one line; the next
  // line then opens a new file.
  if (state.dwBytesWritten >= kRollOverBytes) CloseLogFile(state);
  return true;
}
}  // namespace

void SetLogLevel(int nLevel) { g_nLogLevel = nLevel; }

int GetLogLevel() { return g_nLogLevel; }

bool WriteDebugLog(int nLevel, const char* pszFormat, ...) {
  // Filtered calls return before any formatting is done; WriteLogLine checks bEnabled again while
  // holding the lock.
  if (nLevel > g_nLogLevel || !State().bEnabled) return false;
  char szMessage[kLineBufferSize];
  va_list args;
  va_start(args, pszFormat);
  std::vsnprintf(szMessage, sizeof szMessage, pszFormat, args);
  va_end(args);
  return WriteLogLine(nLevel, szMessage);
}

void AssertReport(const char* pszFile, int nLine, const char* pszFormat, ...) {
  char szMessage[kLineBufferSize];
  std::snprintf(szMessage, sizeof szMessage, "Exception Happen\r\nFile:%s\r\nLine:%d", pszFile, nLine);
  // Written at level 0, so the report ignores the level threshold.
  WriteLogLine(0, szMessage);
  if (pszFormat) {
    va_list args;
    va_start(args, pszFormat);
    std::vsnprintf(szMessage, sizeof szMessage, pszFormat, args);
    va_end(args);
    const size_t nLength = std::strlen(szMessage);
    // A newline is appended only if there is room; a message that filled the buffer stays as it
    // is.
    if (nLength + 1 < sizeof szMessage) {
      szMessage[nLength] = '\n';
      szMessage[nLength + 1] = '\0';
    }
    WriteLogLine(0, szMessage);
  }
  LogState& state = State();
  {
    std::lock_guard lock(state.mutex);
    // Logging stays off for the rest of the run: WriteDebugLog returns false from then on, and the
    // exit exception unwinds the caller.
    CloseLogFile(state);
    state.bEnabled = false;
  }
  throw CMyExceptionExit();
}

namespace DebugLogTest {
// Returns the log to its starting state for tests. llLastFileSeconds and the log level are kept,
// so the next file still gets a later name.
void Reset() {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  CloseLogFile(state);
  state.bEnabled = true;
  state.bOpenFailed = false;
  state.nLastYear = state.nLastMonth = state.nLastDay = 0;
  state.nDebuggerOutput = -1;
}

// Sets the byte counter so that a test can reach the roll-over check at a chosen size.
void SetBytesWritten(uint32_t dwBytes) {
  LogState& state = State();
  std::lock_guard lock(state.mutex);
  state.dwBytesWritten = dwBytes;
}
}  // namespace DebugLogTest
