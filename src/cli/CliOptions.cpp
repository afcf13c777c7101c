/*
 * Turns argv into global startup options, a command word and that command's arguments.
 * ParseCliOptions hands each leading "--" word to ParseStartupArg until the first other word,
 * which becomes the command; CCommandArgs later splits the remaining words into positional words,
 * valued options and flags.
 */
#include "cli/CliOptions.h"

#include <algorithm>

#include "app/StartupArgs.h"

std::optional<CliOptions> ParseCliOptions(int argc, char** argv, std::string& szError) {
  CliOptions options;
  const std::vector<std::string> args(argv + 1, argv + argc);
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // The first word not starting with "--" ends the global options, so they must come before the
    // command.
    if (arg.rfind("--", 0) != 0) break;
    switch (ParseStartupArg(args, i, options.startup, szError)) {
      case StartupArgResult::Taken:
        continue;
      case StartupArgResult::Bad:
        return std::nullopt;
      case StartupArgResult::NotStartupOption:
        break;
    }
    // "--help" leaves szError empty, telling it apart from an unknown option.
    szError = arg == "--help" ? "" : "unknown option: " + arg;
    return std::nullopt;
  }
  if (i >= args.size()) {
    szError = "no command given";
    return std::nullopt;
  }
  options.szCommand = args[i++];
  options.args.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return options;
}

CCommandArgs::CCommandArgs(const std::vector<std::string>& args, std::vector<std::string> valueOptions,
                           std::vector<std::string> flagOptions) {
  auto known = [](const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    // Positional words may sit anywhere among the options, and their order is kept.
    if (arg.rfind("--", 0) != 0) {
      m_positional.push_back(arg);
    } else if (known(valueOptions, arg)) {
      if (i + 1 >= args.size()) {
        m_szError = "option " + arg + " needs a value";
        return;
      }
      m_values.emplace_back(arg, args[++i]);
    } else if (known(flagOptions, arg)) {
      m_flags.push_back(arg);
    } else {
      m_szError = "unknown option: " + arg;
      return;
    }
  }
}

bool CCommandArgs::Flag(const std::string& name) const {
  return std::find(m_flags.begin(), m_flags.end(), name) != m_flags.end();
}

std::optional<std::string> CCommandArgs::Value(const std::string& name) const {
  for (const auto& [key, value] : m_values)
    if (key == name) return value;
  return std::nullopt;
}
