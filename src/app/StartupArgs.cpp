/*
 * Reads the shared start-up options one argument at a time. The caller passes its index by
 * reference and continues after the word the index is left on. Flag and value options are told
 * apart first, so a missing value is reported before its value is checked.
 */
#include "app/StartupArgs.h"

#include <arpa/inet.h>

#include <charconv>

namespace {
bool ParseInt(const std::string& text, int& n) {
  // from_chars takes no sign, spaces or trailing text, so "3x" and " 3" both fail.
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), n);
  return ec == std::errc() && end == text.data() + text.size();
}
}  // namespace

bool ParseIpv4(const std::string& szText, uint32_t& ulIp) {
  in_addr a{};
  if (inet_pton(AF_INET, szText.c_str(), &a) != 1) return false;
  ulIp = ntohl(a.s_addr);
  return true;
}

StartupArgResult ParseStartupArg(const std::vector<std::string>& args, size_t& i, StartupOptions& options,
                                 std::string& szError) {
  const std::string& arg = args[i];
  // Only these three consume a following word; --no-capture stands alone.
  const bool bValued = arg == "--interface" || arg == "--config-dir" || arg == "--log-level";
  if (arg == "--no-capture") {
    options.bNoCapture = true;
    return StartupArgResult::Taken;
  }
  if (!bValued) return StartupArgResult::NotStartupOption;
  // A valued option given as the last argument has no value; i is left unchanged.
  if (i + 1 >= args.size()) {
    szError = "option " + arg + " needs a value";
    return StartupArgResult::Bad;
  }
  // i moves onto the value, so the caller's next step starts after it.
  const std::string& value = args[++i];
  if (arg == "--interface") {
    uint32_t ulIp = 0;
    if (!ParseIpv4(value, ulIp)) {
      szError = "--interface: not an IPv4 address: " + value;
      return StartupArgResult::Bad;
    }
    // The option is repeatable: each --interface appends one more address to the filter.
    options.localIpFilter.push_back(ulIp);
  } else if (arg == "--config-dir") {
    options.szConfigDir = value;
  } else if (!ParseInt(value, options.nLogLevel) || options.nLogLevel < 0) {
    szError = "--log-level: not a level: " + value;
    return StartupArgResult::Bad;
  }
  return StartupArgResult::Taken;
}
