#pragma once
// Diagnostic log, trace hook, disabled trace and assertion report.
#include <cstddef>
#include <cstdint>

void SetLogLevel(int nLevel);
int GetLogLevel();

// Writes one levelled line when logging is on and the log level is at least nLevel.
bool WriteDebugLog(int nLevel, const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));

// Hands coloured text to the optional trace library; does nothing without it.
void TraceOut(uint32_t dwColor, const char* pszFormat, ...) __attribute__((format(printf, 2, 3)));
// Dumps the first 128 bytes of a buffer through the trace hook.
void TraceMemory(const void* pData, size_t nLength);

// A debug print kept at its call sites; produces no output.
template <typename... Args>
inline void DisabledTrace(Args&&...) {}

// Writes the report at level 0, switches the log off for the rest of the run and throws CMyExceptionExit.
[[noreturn]] void AssertReport(const char* pszFile, int nLine, const char* pszFormat = nullptr, ...)
    __attribute__((format(printf, 3, 4)));

// Tests the level before formatting, as every caller should.
#define VLOG(level, ...)                                               \
  do {                                                                 \
    if (GetLogLevel() >= (level)) WriteDebugLog((level), __VA_ARGS__); \
  } while (0)

#define ASSERT_REPORT(...) AssertReport(__FILE__, __LINE__ __VA_OPT__(, ) __VA_ARGS__)

// The trace library's procedure: (1, colour, text, 0, 0).
using MagicTraceProcFn = void (*)(int nCommand, uint32_t dwColor, const char* pszText, int nParam1,
                                  int nParam2);

// Test seams.
namespace DebugLogTest {
// Closes the file and starts over: logging on, no file, date and byte count cleared. The folder
// comes from Paths::LogDir() at the next open; VELMORA_LOG_STDERR is read again.
void Reset();
// Sets the byte count of the open file, so a roll-over needs only a few bytes more.
void SetBytesWritten(uint32_t dwBytes);
// Replaces the trace library's procedure (nullptr: none); the library is not looked for any more.
void SetTraceProc(MagicTraceProcFn pfnProc);
}  // namespace DebugLogTest
