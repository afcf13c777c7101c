/*
 * Parses the command lines shared by the camera commands. ParseCameraCommand adds --wait as a
 * valued option and --json as a flag to the command's own lists, and lets CCommandArgs split the
 * arguments. It then requires CAMERA plus nMinValues positionals and checks --wait with
 * ParseUnsignedText. Each failure prints one line to stderr and yields nothing.
 */
#include "cli/CommandArgs.h"

#include <charconv>
#include <cstdio>

bool ParseUnsignedText(const char* szName, const std::string& text, unsigned uMax, unsigned& uValue) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), uValue);
  // Accepts only when from_chars consumed the whole text: "12" passes, while "12s", " 12", the
  // empty text and values above uMax fail, and an out-of-range number fails through ec.
  if (ec == std::errc() && end == text.data() + text.size() && !text.empty() && uValue <= uMax) return true;
  std::fprintf(stderr, "velmoractl: %s: not a number (0..%u): %s\n", szName, uMax, text.c_str());
  return false;
}

std::optional<CameraCommandOptions> ParseCameraCommand(const char* szCommand,
                                                       const std::vector<std::string>& args,
                                                       size_t nMinValues,
                                                       const std::vector<std::string>& ownOptions,
                                                       const std::vector<std::string>& ownFlags) {
  std::vector<std::string> valueOptions = ownOptions;
  valueOptions.push_back("--wait");
  std::vector<std::string> flagOptions = ownFlags;
  flagOptions.push_back("--json");
  CCommandArgs cmd(args, valueOptions, flagOptions);
  if (!cmd.Ok()) {
    std::fprintf(stderr, "velmoractl: %s: %s\n", szCommand, cmd.Error().c_str());
    return std::nullopt;
  }
  // The first positional is CAMERA, so nMinValues 2 needs three positionals; the message tells no
  // positional at all apart from too few values.
  if (cmd.Positional().size() < 1 + nMinValues) {
    std::fprintf(stderr, "velmoractl: %s: %s\n", szCommand,
                 cmd.Positional().empty() ? "no CAMERA given" : "missing value");
    return std::nullopt;
  }
  CameraCommandOptions options;
  options.target = CCameraTarget(cmd.Positional().front());
  options.values.assign(cmd.Positional().begin() + 1, cmd.Positional().end());
  options.bJson = cmd.Flag("--json");
  // Without --wait, uWait_s keeps its default of 15; 3600 caps the wait at one hour.
  if (auto wait = cmd.Value("--wait"); wait && !ParseUnsignedText("--wait", *wait, 3600, options.uWait_s))
    return std::nullopt;
  // Only the command's own names are copied, so --wait and --json never appear in options or
  // flags.
  for (const std::string& name : ownOptions)
    if (auto value = cmd.Value(name)) options.options[name] = *value;
  for (const std::string& name : ownFlags)
    if (cmd.Flag(name)) options.flags.push_back(name);
  return options;
}
