#pragma once
// The start-up options both front ends take on their command line: --interface ADDR (repeatable),
// --config-dir DIR, --log-level N and --no-capture.
#include <string>
#include <vector>

#include "app/AppContext.h"

enum class StartupArgResult {
  NotStartupOption,  // the argument is none of these; the caller looks at it
  Taken,             // the option (and its value) was read; i points at its last word
  Bad,               // szError says why
};

// Reads the option at args[i].
StartupArgResult ParseStartupArg(const std::vector<std::string>& args, size_t& i, StartupOptions& options,
                                 std::string& szError);

// A dotted IPv4 address in host byte order.
bool ParseIpv4(const std::string& szText, uint32_t& ulIp);
