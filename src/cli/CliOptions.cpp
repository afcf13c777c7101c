#include "cli/CliOptions.h"

#include <arpa/inet.h>

#include <algorithm>
#include <charconv>

namespace {
bool ParseIpv4(const std::string& text, uint32_t& ulIp) {
  in_addr a{};
  if (inet_pton(AF_INET, text.c_str(), &a) != 1) return false;
  ulIp = ntohl(a.s_addr);
  return true;
}

bool ParseInt(const std::string& text, int& n) {
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  return ec == std::errc() && end == text.data() + text.size();
}
}  // namespace

std::optional<CliOptions> ParseCliOptions(int argc, char** argv, std::string& szError) {
  CliOptions options;
  int i = 1;
  auto value = [&](const std::string& name) -> std::optional<std::string> {
    if (i + 1 >= argc) {
      szError = "option " + name + " needs a value";
      return std::nullopt;
    }
    return std::string(argv[++i]);
  };
  for (; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--", 0) != 0) break;
    if (arg == "--interface") {
      auto v = value(arg);
      if (!v) return std::nullopt;
      uint32_t ulIp = 0;
      if (!ParseIpv4(*v, ulIp)) {
        szError = "--interface: not an IPv4 address: " + *v;
        return std::nullopt;
      }
      options.startup.localIpFilter.push_back(ulIp);
    } else if (arg == "--config-dir") {
      auto v = value(arg);
      if (!v) return std::nullopt;
      options.startup.szConfigDir = *v;
    } else if (arg == "--log-level") {
      auto v = value(arg);
      if (!v) return std::nullopt;
      if (!ParseInt(*v, options.startup.nLogLevel) || options.startup.nLogLevel < 0) {
        szError = "--log-level: not a level: " + *v;
        return std::nullopt;
      }
    } else if (arg == "--no-capture") {
      options.startup.bNoCapture = true;
    } else if (arg == "--help") {
      szError = "";
      return std::nullopt;
    } else {
      szError = "unknown option: " + arg;
      return std::nullopt;
    }
  }
  if (i >= argc) {
    szError = "no command given";
    return std::nullopt;
  }
  options.szCommand = argv[i++];
  options.args.assign(argv + i, argv + argc);
  return options;
}

CCommandArgs::CCommandArgs(const std::vector<std::string>& args, std::vector<std::string> valueOptions,
                           std::vector<std::string> flagOptions) {
  auto known = [](const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
  };
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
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
