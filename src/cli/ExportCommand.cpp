// velmoractl export: joins downloaded AVI files into one MP4 file. It reads and writes local files
// only and runs without the application context (no sockets).
#include <cstdio>

#include "avi/AviExport.h"
#include "cli/Commands.h"

namespace {
// Maps each export result to the tool's exit code. WriteFailed breaks out of the switch and shares
// the final return with any value not listed, so any other value also reports a write failure.
int ExitCodeOf(ExportResult enResult) {
  switch (enResult) {
    case ExportResult::Ok:
      return EXIT_OK;
    case ExportResult::MissingFile:
      return EXIT_NOT_FOUND;
    case ExportResult::NotOurs:
      return EXIT_REFUSED;
    case ExportResult::Nothing:
      return EXIT_INCOMPLETE;
    case ExportResult::MuxFailed:
      return EXIT_MUX_FAILED;
    case ExportResult::WriteFailed:
      break;
  }
  return EXIT_WRITE_FAILED;
}

// On failure only the report's message goes to stderr and nothing goes to stdout. On success the
// duration is turned from microseconds into seconds, so 12345678 µs prints as 12.346 s.
int RunExport(const std::vector<std::string>& inputs, const std::string& szOutput) {
  const ExportReport report = ExportAviToMp4(inputs, szOutput);
  if (report.enResult != ExportResult::Ok) {
    std::fprintf(stderr, "velmoractl: export: %s\n", report.szMessage.c_str());
    return ExitCodeOf(report.enResult);
  }
  std::printf("wrote %s: %u video frames, %u sound packets, %.3f s\n", szOutput.c_str(),
              unsigned(report.dwVideoFrames), unsigned(report.dwAudioPackets),
              double(report.llDurationUs) / 1e6);
  return EXIT_OK;
}
}  // namespace

// Both --out and at least one positional input are required. The returned run holds its own copies
// of the inputs and the output path, so it can run after the parser is gone.
std::optional<LocalCommandRun> ParseExport(const std::vector<std::string>& args) {
  CCommandArgs parsed(args, {"--out"}, {});
  if (!parsed.Ok()) {
    std::fprintf(stderr, "velmoractl: export: %s\n", parsed.Error().c_str());
    return std::nullopt;
  }
  const std::optional<std::string> szOutput = parsed.Value("--out");
  if (!szOutput || parsed.Positional().empty()) {
    std::fprintf(stderr, "velmoractl: export: FILE.avi... --out FILE.mp4\n");
    return std::nullopt;
  }
  return [inputs = parsed.Positional(), szOut = *szOutput] { return RunExport(inputs, szOut); };
}
