#pragma once
// The commands of velmoractl. Each runs on a started application context and returns the exit code.
#include <functional>
#include <optional>

#include "app/AppContext.h"
#include "cli/CliOptions.h"
#include "platform/PollEventLoop.h"

enum ExitCode {
  EXIT_OK = 0,
  EXIT_STARTUP_FAILED = 1,
  EXIT_USAGE = 2,
  EXIT_ALREADY_RUNNING = 3,
  EXIT_NOT_FOUND = 4,      // the camera did not answer in time
  EXIT_INCOMPLETE = 5,     // the camera did not give every answer in time
  EXIT_REFUSED = 6,        // a value is invalid: nothing was sent
  EXIT_UPDATE_FAILED = 7,  // a camera's firmware update did not succeed
  EXIT_WRITE_FAILED = 8,   // a local file could not be written
  EXIT_MUX_FAILED = 9,     // the MP4 muxer refused the exported frames
};

// A command checked and ready to run on the started context.
using CommandRun = std::function<int(CAppContext& app, CPollEventLoop& loop)>;

// Each parser checks the command's own arguments before anything starts; on a bad command line it
// prints the reason and returns nothing.
std::optional<CommandRun> ParseDiscover(const std::vector<std::string>& args);
std::optional<CommandRun> ParseInfo(const std::vector<std::string>& args);
std::optional<CommandRun> ParseRecordings(const std::vector<std::string>& args);
std::optional<CommandRun> ParseGet(const std::vector<std::string>& args);
std::optional<CommandRun> ParseSet(const std::vector<std::string>& args);
std::optional<CommandRun> ParseTalk(const std::vector<std::string>& args);
std::optional<CommandRun> ParseListen(const std::vector<std::string>& args);
std::optional<CommandRun> ParseWatch(const std::vector<std::string>& args);
std::optional<CommandRun> ParseSnapshot(const std::vector<std::string>& args);
std::optional<CommandRun> ParsePlayback(const std::vector<std::string>& args);
std::optional<CommandRun> ParseFirmware(const std::vector<std::string>& args);
std::optional<CommandRun> ParseDownload(const std::vector<std::string>& args);

// A command that works on local files only: it runs without starting the application context.
using LocalCommandRun = std::function<int()>;
std::optional<LocalCommandRun> ParseExport(const std::vector<std::string>& args);
