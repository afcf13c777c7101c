/*
 * Turns camsim's arguments, left to right, into calls on one CScenarioParser. Bare arguments and
 * --scenario add files, --camera adds a camera, and each global flag becomes a key=value option
 * tagged with the flag's name. Help prints the usage and yields no scenario, and any other
 * argument starting with a dash throws.
 */
#include "CommandLine.h"

#include <cstdio>
#include <string>
#include <string_view>

#include "ScenarioParser.h"

namespace camsim {
namespace {

constexpr const char* kUsage =
    "usage: camsim [SCENARIO.ini]... [--scenario FILE]... [--camera key=value,...]...\n"
    "              [--fault key=value,...] [--seed N] [--duration SECONDS] [-v] [--stats]\n"
    "Plays cameras on the online command protocol until SIGTERM/SIGINT or the duration (default 1800 s).\n"
    "Prints \"camsim ready\" once every socket is bound. Runs only inside an isolated network namespace\n"
    "(VELMORA_NETNS=1, see scripts/netns-run.sh). Keys and file format: docs/camsim.md.\n";

}  // namespace

std::optional<Scenario> ParseCommandLine(int argc, char** argv) {
  CScenarioParser parser;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Takes the following argument by advancing i, so the loop skips it; a flag given as the last
    // argument throws with its own name.
    auto value = [&]() -> std::string_view {
      if (i + 1 >= argc) throw CScenarioError(std::string(arg) + " needs a value");
      return argv[++i];
    };
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return std::nullopt;
    } else if (arg == "--scenario") {
      parser.AddFile(std::string(value()));
    } else if (arg == "--camera") {
      parser.AddCameraOptions(value());
    } else if (arg == "--fault") {
      parser.AddGlobalOptions(value(), "--fault");
    } else if (arg == "--seed" || arg == "--duration") {
      // "--seed 7" becomes the option "seed=7" labelled "--seed", the same key=value form that
      // --fault passes.
      std::string key(arg.substr(2));
      parser.AddGlobalOptions(key + "=" + std::string(value()), std::string(arg));
    } else if (arg == "-v" || arg == "--verbose") {
      parser.AddGlobalOptions("verbose=yes", "-v");
    } else if (arg == "--stats") {
      parser.AddGlobalOptions("stats=yes", "--stats");
    } else if (arg.starts_with("-")) {
      // A lone "-" also ends up here, since it starts with a dash.
      throw CScenarioError("unknown option " + std::string(arg) + "\n" + kUsage);
    } else {
      parser.AddFile(std::string(arg));
    }
  }
  return parser.Finish();
}

}  // namespace camsim
