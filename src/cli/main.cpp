// velmoractl: the headless front end of Velmora.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <map>

#include "cli/Commands.h"
#include "platform/TextConv.h"

namespace {
using CommandParser = std::optional<CommandRun> (*)(const std::vector<std::string>&);

// Dispatches a command line to a command parser and runs the result. Local commands are looked up
// first in their own table and run without the event loop or application context. Every other
// command is parsed before CAppContext starts, so a usage error ends before the camera ports are
// taken. Start must report Started before the command runs; an instance that is already running or
// a failed start each end with their own exit code. Every run goes through Guarded, which turns an
// escaping exception into a message and EXIT_STARTUP_FAILED.
const std::map<std::string, CommandParser>& CommandTable() {
  static const std::map<std::string, CommandParser> table = {
      {"discover", ParseDiscover}, {"info", ParseInfo},         {"recordings", ParseRecordings},
      {"get", ParseGet},           {"set", ParseSet},           {"talk", ParseTalk},
      {"listen", ParseListen},     {"watch", ParseWatch},       {"snapshot", ParseSnapshot},
      {"playback", ParsePlayback}, {"firmware", ParseFirmware}, {"download", ParseDownload},
  };
  return table;
}

using LocalCommandParser = std::optional<LocalCommandRun> (*)(const std::vector<std::string>&);

const std::map<std::string, LocalCommandParser>& LocalCommandTable() {
  static const std::map<std::string, LocalCommandParser> table = {{"export", ParseExport}};
  return table;
}

// Runs a command so that an exception that leaves it unwinds the stack: the files it writes are
// finished by their owners on the way out.
template <typename Run>
int Guarded(const Run& run) {
  try {
    return run();
  } catch (const std::exception& e) {
    std::fprintf(stderr, "velmoractl: stopped by an internal error (%s)\n", e.what());
  } catch (...) {
    std::fprintf(stderr, "velmoractl: stopped by an internal error\n");
  }
  return EXIT_STARTUP_FAILED;
}

bool AsksForHelp(const CliOptions& options) {
  // Help is asked for by the command "help" or "-h", or by "--help" anywhere among the arguments.
  if (options.szCommand == "help" || options.szCommand == "-h") return true;
  return std::any_of(options.args.begin(), options.args.end(),
                     [](const std::string& arg) { return arg == "--help"; });
}
}  // namespace

int main(int argc, char** argv) {
  std::string szError;
  std::optional<CliOptions> options = ParseCliOptions(argc, argv, szError);
  // ParseCliOptions signals --help as no options together with empty error text; any error text is
  // a usage mistake.
  if (!options && szError.empty()) {  // --help
    std::fputs(USAGE, stdout);
    return EXIT_OK;
  }
  if (!options) {
    std::fprintf(stderr, "velmoractl: %s\n", szError.c_str());
    std::fputs(USAGE, stderr);
    return EXIT_USAGE;
  }
  if (AsksForHelp(*options)) {
    std::fputs(USAGE, stdout);
    return EXIT_OK;
  }
  // The local table is searched first, so a name present in both tables runs the local command.
  if (auto local = LocalCommandTable().find(options->szCommand); local != LocalCommandTable().end()) {
    std::optional<LocalCommandRun> run = local->second(options->args);
    return run ? Guarded(*run) : EXIT_USAGE;
  }
  auto command = CommandTable().find(options->szCommand);
  if (command == CommandTable().end()) {
    std::fprintf(stderr, "velmoractl: unknown command: %s\n", options->szCommand.c_str());
    std::fputs(USAGE, stderr);
    return EXIT_USAGE;
  }
  std::optional<CommandRun> run = command->second(options->args);
  // A failed parse ends with EXIT_USAGE before the loop and context are created.
  if (!run) return EXIT_USAGE;

  // The context is built from the loop and is destroyed before it, because locals are destroyed in
  // reverse order.
  CPollEventLoop loop;
  CAppContext app(loop);
  switch (app.Start(options->startup)) {
    case StartupResult::AlreadyRunning:
      std::fprintf(stderr,
                   "velmoractl: Velmora is already running (the window or another velmoractl): both use the "
                   "same camera ports, so one runs at a time\n");
      return EXIT_ALREADY_RUNNING;
    case StartupResult::Failed:
      std::fprintf(stderr, "velmoractl: %s\n", Utf16ToUtf8(app.ErrorText()).c_str());
      return EXIT_STARTUP_FAILED;
    case StartupResult::Started:
      break;
  }
  return Guarded([&] { return (*run)(app, loop); });
}
