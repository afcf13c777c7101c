#pragma once
// The commands of velmoractl. Each runs on a started application context and returns the exit code.
#include "app/AppContext.h"
#include "cli/CliOptions.h"
#include "platform/PollEventLoop.h"

enum ExitCode {
  EXIT_OK = 0,
  EXIT_STARTUP_FAILED = 1,
  EXIT_USAGE = 2,
  EXIT_ALREADY_RUNNING = 3,
};

int RunDiscover(CAppContext& app, CPollEventLoop& loop, const std::vector<std::string>& args);
