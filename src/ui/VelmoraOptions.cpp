/*
 * Parses the command line from left to right. Each argument is first offered to the shared
 * start-up parser, which may take it, refuse the whole line, or pass it on. What it passes on must
 * be one of three options that take a value.
 */
#include "ui/VelmoraOptions.h"

#include <vector>

#include "app/StartupArgs.h"

namespace {
struct LanguageName {
  const char* szName;
  uint16_t wId;
};
constexpr LanguageName kLanguages[] = {{"en", 9}, {"zh-CN", 0x804}, {"zh-TW", 0x404}};
}  // namespace

std::optional<VelmoraOptions> ParseVelmoraOptions(int argc, char** argv, std::string& szError) {
  VelmoraOptions options;
  const std::vector<std::string> args(argv + 1, argv + argc);
  for (size_t i = 0; i < args.size(); ++i) {
    switch (ParseStartupArg(args, i, options.startup, szError)) {
      case StartupArgResult::Taken:
        continue;
      case StartupArgResult::Bad:
        return std::nullopt;
      case StartupArgResult::NotStartupOption:
        break;
    }
    const std::string& arg = args[i];
    const bool bValued = arg == "--language" || arg == "--camera" || arg == "--screenshot-dir";
    if (!bValued) {
      // --help ends parsing with an empty error, which the caller reads as a request for help.
      szError = arg == "--help" ? "" : "unknown option: " + arg;
      return std::nullopt;
    }
    if (i + 1 >= args.size()) {
      szError = "option " + arg + " needs a value";
      return std::nullopt;
    }
    const std::string& value = args[++i];
    if (arg == "--camera") {
      options.szCamera = value;
    } else if (arg == "--screenshot-dir") {
      options.szScreenshotDir = value;
    } else {
      // The value must match a name exactly; for example, zh-cn does not match zh-CN.
      for (const LanguageName& language : kLanguages)
        if (value == language.szName) options.wLanguageId = language.wId;
      if (options.wLanguageId == 0) {
        szError = "--language: one of en, zh-CN, zh-TW: " + value;
        return std::nullopt;
      }
    }
  }
  return options;
}
