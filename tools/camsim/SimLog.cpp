/*
 * Writes printf-style lines to stderr, each prefixed with "camsim: " and ended with a newline.
 * LogError always prints; LogVerbose prints only after SetVerbose(true) has set the shared flag.
 */
#include "SimLog.h"

#include <cstdarg>
#include <cstdio>

namespace camsim {
namespace {

bool g_bVerbose = false;

__attribute__((format(printf, 1, 0))) void Write(const char* format, va_list args) {
  std::fputs("camsim: ", stderr);
  std::vfprintf(stderr, format, args);
  std::fputc('\n', stderr);
}

}  // namespace

void SetVerbose(bool bVerbose) { g_bVerbose = bVerbose; }

void LogError(const char* format, ...) {
  va_list args;
  va_start(args, format);
  Write(format, args);
  va_end(args);
}

void LogVerbose(const char* format, ...) {
  if (!g_bVerbose) return;
  va_list args;
  va_start(args, format);
  Write(format, args);
  va_end(args);
}

}  // namespace camsim
