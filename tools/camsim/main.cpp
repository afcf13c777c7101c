// camsim: simulated cameras for the integration tests and the demo.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CommandLine.h"
#include "ScenarioValues.h"
#include "SimLog.h"
#include "Simulator.h"

namespace {

// Only the signal handler writes this flag. volatile sig_atomic_t is the type a handler may set,
// and Run receives the flag so it can poll for the stop.
volatile std::sig_atomic_t g_bStop = 0;

void OnStopSignal(int) { g_bStop = 1; }

void InstallStopHandlers() {
  struct sigaction action {};
  action.sa_handler = OnStopSignal;
  sigemptyset(&action.sa_mask);
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

bool InIsolatedNetwork() {
  const char* value = std::getenv("VELMORA_NETNS");
  return value != nullptr && std::strcmp(value, "1") == 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Exits with 2 before parsing anything, the same code as a scenario error; any other exception
  // exits with 1.
  if (!InIsolatedNetwork()) {
    std::fputs(
        "camsim: refusing to start outside an isolated network namespace (VELMORA_NETNS=1 is not set).\n"
        "camsim: run it as: scripts/netns-run.sh [--addr 127.0.0.N]... -- camsim ...\n",
        stderr);
    return 2;
  }
  try {
    auto scenario = camsim::ParseCommandLine(argc, argv);
    // An empty result ends the program with 0 without opening any sockets.
    if (!scenario) return 0;
    camsim::SetVerbose(scenario->bVerbose);
    // The handlers are installed only after parsing, so an interrupt before this point still ends
    // the process the default way.
    InstallStopHandlers();

    camsim::CSimulator simulator(*scenario);
    simulator.Open();
    // Printed after Open and flushed at once, because stdout on a pipe is buffered. A watching
    // process then knows the sockets exist before Run starts.
    std::puts("camsim ready");
    std::fflush(stdout);
    simulator.Run(g_bStop);
    if (scenario->bStats) simulator.PrintStats(stdout);
    std::fflush(stdout);
    return 0;
  } catch (const camsim::CScenarioError& e) {
    camsim::LogError("%s", e.what());
    return 2;
  } catch (const std::exception& e) {
    camsim::LogError("%s", e.what());
    return 1;
  }
}
