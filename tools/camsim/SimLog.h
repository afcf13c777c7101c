#pragma once
// Diagnostics on stderr: errors always, request and answer lines with -v. Never given secrets.
namespace camsim {

void SetVerbose(bool bVerbose);
void LogError(const char* format, ...) __attribute__((format(printf, 1, 2)));
void LogVerbose(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace camsim
