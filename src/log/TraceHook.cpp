// Trace hook: coloured text handed to the optional library "xTRACE.so" beside the program.
#include <dlfcn.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "log/DebugLog.h"
#include "platform/Paths.h"

namespace {
constexpr uint32_t kGrey = 0x808080;
constexpr size_t kTraceBufferSize = 512;
constexpr size_t kMemoryDumpBytes = 128;

std::mutex g_traceMutex;
bool g_bTraceResolved = false;
MagicTraceProcFn g_pfnTraceProc = nullptr;

// Loads the library and looks up its procedure on the first call of the run; the library stays loaded.
MagicTraceProcFn TraceProc() {
  // The mutex guards the one-time lookup and the test seam. Resolved is set before the load is
  // tried, so a missing library or procedure is never looked for again and every later call
  // returns null.
  std::lock_guard lock(g_traceMutex);
  if (!g_bTraceResolved) {
    g_bTraceResolved = true;
    const std::filesystem::path path = Paths::ProgramDir() / "xTRACE.so";
    if (void* hLibrary = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
      g_pfnTraceProc = reinterpret_cast<MagicTraceProcFn>(dlsym(hLibrary, "MagicTraceProc"));
    }
  }
  return g_pfnTraceProc;
}
}  // namespace

void TraceOut(uint32_t dwColor, const char* pszFormat, ...) {
  const MagicTraceProcFn pfnProc = TraceProc();
  if (!pfnProc) return;
  char szText[kTraceBufferSize];
  va_list args;
  va_start(args, pszFormat);
  // vsnprintf cuts text longer than 511 characters, and an empty result is not handed on.
  std::vsnprintf(szText, sizeof szText, pszFormat, args);
  va_end(args);
  if (szText[0] != '\0') pfnProc(1, dwColor, szText, 0, 0);
}

void TraceMemory(const void* pData, size_t nLength) {
  const MagicTraceProcFn pfnProc = TraceProc();
  if (!pfnProc) return;
  const auto* pBytes = static_cast<const unsigned char*>(pData);
  // A null buffer dumps nothing, but the begin and end markers and an empty dump are still sent.
  // At most 128 bytes go out.
  const size_t nDumped = pBytes ? std::min(nLength, kMemoryDumpBytes) : 0;
  char szDump[kMemoryDumpBytes * 3 + 1] = "";
  for (size_t i = 0; i < nDumped; ++i) {
    // Each byte takes three characters: two hex digits, then a space, or a newline after every
    // eighth byte. Each call's terminator is overwritten by the next call, so the last one ends
    // the string. Example: 10 bytes fill 30 characters.
    std::snprintf(szDump + i * 3, 4, "%02X%c", pBytes[i], (i + 1) % 8 == 0 ? '\n' : ' ');
  }
  TraceOut(kGrey, "memory trace begin >>>> \n");
  pfnProc(1, kGrey, szDump, 0, 0);
  TraceOut(kGrey, "\nmemory trace end   >>>> \n");
}

namespace DebugLogTest {
void SetTraceProc(MagicTraceProcFn pfnProc) {
  std::lock_guard lock(g_traceMutex);
  g_bTraceResolved = true;
  g_pfnTraceProc = pfnProc;
}
}  // namespace DebugLogTest
