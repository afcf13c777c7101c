/*
 * Routes FFmpeg's log messages into the diagnostic log, mapping FFmpeg's levels to the log's own
 * and dropping messages above verbose or above the current log level.
 */
#include "media/FfmpegLog.h"

#include <cstdarg>
#include <cstring>
#include <mutex>

#include "log/DebugLog.h"

extern "C" {
#include <libavutil/log.h>
}

namespace {

int LogLevelOf(int nFfmpegLevel) {
  if (nFfmpegLevel <= AV_LOG_ERROR) return 2;
  if (nFfmpegLevel <= AV_LOG_WARNING) return 3;
  if (nFfmpegLevel <= AV_LOG_INFO) return 5;
  if (nFfmpegLevel <= AV_LOG_VERBOSE) return 6;
  return -1;
}

void LogCallback(void* pClass, int nFfmpegLevel, const char* pszFormat, va_list args) {
  const int nLevel = LogLevelOf(nFfmpegLevel);
  // Filtering comes before formatting, so suppressed messages are never formatted.
  if (nLevel < 0 || GetLogLevel() < nLevel) return;
  char szLine[1024];
  int nPrintPrefix = 1;
  av_log_format_line2(pClass, nFfmpegLevel, pszFormat, args, szLine, sizeof szLine, &nPrintPrefix);
  size_t nLength = std::strlen(szLine);
  while (nLength > 0 && (szLine[nLength - 1] == '\n' || szLine[nLength - 1] == '\r')) szLine[--nLength] = 0;
  if (nLength > 0) WriteDebugLog(nLevel, "FFmpeg: %s", szLine);
}

}  // namespace

void InstallFfmpegLog() {
  static std::once_flag s_once;
  std::call_once(s_once, [] { av_log_set_callback(&LogCallback); });
}
