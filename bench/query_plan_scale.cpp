// The device manager at scale: one client finds N cameras (camsim, started by
// bench/query_plan_scale.sh) and asks each its whole query plan. Prints the wall time from the
// first search until every camera is present and until the query plan of every camera and child
// has all its answers, the process's CPU time (user + system) and its peak RSS.
//   query_plan_scale --cameras N [--children C] [--config-dir DIR] [--interface A.B.C.D]
//                    [--limit SECONDS] [--no-capture]
// It opens sockets, so it runs only inside the namespace of scripts/netns-run.sh.
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "app/AppContext.h"
#include "device/DeviceManager.h"
#include "device/NotifyManager.h"
#include "device/QueryPlan.h"
#include "net/SocketBase.h"
#include "platform/PollEventLoop.h"
#include "platform/TextConv.h"
#include "protocol/EngCmd.h"

namespace {

constexpr uint32_t SEARCH_PERIOD_MS = 10000;  // as velmoractl
constexpr uint32_t SLICE_MS = 50;             // resolution of the figures, as velmoractl waits
constexpr unsigned MAX_LIMIT_S = 3600;

struct Options {
  size_t nCameras = 0;   // top-level cameras expected
  size_t nChildren = 0;  // children of the recorders among them
  unsigned uLimit_s = 120;
  StartupOptions startup;
};

bool ParseCount(const char* pszText, size_t nMax, size_t& nValue) {
  char* pEnd = nullptr;
  const unsigned long ulValue = std::strtoul(pszText, &pEnd, 10);
  if (pEnd == pszText || *pEnd != '\0' || ulValue > nMax) return false;
  nValue = ulValue;
  return true;
}

std::optional<Options> ParseOptions(int argc, char** argv) {
  Options options;
  options.startup.bSingleInstance = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--no-capture") {
      options.startup.bNoCapture = true;
      continue;
    }
    if (i + 1 >= argc) return std::nullopt;
    const char* pszValue = argv[++i];
    size_t nValue = 0;
    if (arg == "--cameras" && ParseCount(pszValue, 100000, nValue) && nValue > 0) {
      options.nCameras = nValue;
    } else if (arg == "--children" && ParseCount(pszValue, 3200000, nValue)) {
      options.nChildren = nValue;
    } else if (arg == "--limit" && ParseCount(pszValue, MAX_LIMIT_S, nValue) && nValue > 0) {
      options.uLimit_s = static_cast<unsigned>(nValue);
    } else if (arg == "--config-dir") {
      options.startup.szConfigDir = pszValue;
    } else if (arg == "--interface") {
      const uint32_t ulIp = CSocketBase::ParseIpAddress(pszValue, true);
      if (ulIp == 0 || ulIp == 0xFFFFFFFF) return std::nullopt;
      options.startup.localIpFilter.push_back(ulIp);
    } else {
      return std::nullopt;
    }
  }
  if (options.nCameras == 0) return std::nullopt;
  return options;
}

// Takes every notification: the hub asserts on an id without listeners.
class CNotifyCounter final : public INotifySink {
 public:
  void NotifySink(uint32_t dwNotifyID, void*) override { ++m_mapCounts[dwNotifyID]; }
  uint64_t Count(uint32_t dwNotifyID) const {
    auto it = m_mapCounts.find(dwNotifyID);
    return it == m_mapCounts.end() ? 0 : it->second;
  }

 private:
  std::map<uint32_t, uint64_t> m_mapCounts;
};

struct Progress {
  size_t nPresent = 0;   // top-level cameras that answer
  size_t nChildren = 0;  // children of the present recorders
  size_t nComplete = 0;  // cameras and children whose plan has every answer
};

// Counts the cameras whose plan is complete now, and keeps the moment each one was first seen
// complete and the passes it had taken by then.
class CCompletionLog {
 public:
  Progress Measure(const IDeviceManager& devices, double seconds) {
    Progress progress;
    for (const auto& [dwId, pDevice] : devices.GetAllDevices()) {
      if (!pDevice->bIsExist) continue;
      ++progress.nPresent;
      progress.nComplete += Check(*pDevice, nullptr, seconds);
      for (const auto& pChild : pDevice->vecChild) {
        ++progress.nChildren;
        progress.nComplete += Check(*pChild, pDevice.get(), seconds);
      }
    }
    return progress;
  }

  // Seconds by which the given share (0-1) of the plans that completed were complete.
  double Quantile(double share) {
    if (m_vecSeconds.empty()) return 0;
    std::sort(m_vecSeconds.begin(), m_vecSeconds.end());
    const size_t nIndex = static_cast<size_t>(share * static_cast<double>(m_vecSeconds.size() - 1) + 0.5);
    return m_vecSeconds[nIndex];
  }
  // Cameras that were complete after each number of passes (index 0: before the first counted pass).
  const std::vector<size_t>& PassHistogram() const { return m_vecPasses; }

 private:
  bool Check(const DeviceInfo& device, const DeviceInfo* pParent, double seconds) {
    if (!IsQueryPlanComplete(device, pParent)) return false;
    if (m_setCompleted.insert(&device).second) {
      m_vecSeconds.push_back(seconds);
      const size_t nPasses = std::min<size_t>(device.stQueryDone.uPassCount, QUERY_PLAN_MAX_PASSES);
      if (m_vecPasses.size() <= nPasses) m_vecPasses.resize(nPasses + 1);
      ++m_vecPasses[nPasses];
    }
    return true;
  }

  std::unordered_set<const DeviceInfo*> m_setCompleted;
  std::vector<double> m_vecSeconds;
  std::vector<size_t> m_vecPasses;
};

// What keeps plans open: the unanswered requests by name, and the cameras with an open plan by
// channel and kind.
struct OpenPlans {
  std::map<std::string, size_t> mapRequests;
  std::map<std::string, size_t> mapCameras;
};

OpenPlans FindOpenPlans(const IDeviceManager& devices) {
  OpenPlans open;
  const auto count = [&](const DeviceInfo& device, const DeviceInfo* pParent) {
    bool bOpen = false;
    for (const QueryStepStatus& step : QueryPlanStatus(device, pParent))
      if (step.bStored && !step.bDone) {
        ++open.mapRequests[step.pszRequest];
        bOpen = true;
      }
    if (!bOpen) return;
    const DeviceInfo& top = pParent != nullptr ? *pParent : device;
    const char* pszKind = device.enCameraType == CHILD    ? "child"
                          : device.enCameraType == PARENT ? "recorder"
                                                          : "camera";
    ++open.mapCameras[std::string(top.bUseEncryptedProtocol ? "encrypted " : "plain ") + pszKind];
  };
  for (const auto& [dwId, pDevice] : devices.GetAllDevices()) {
    if (!pDevice->bIsExist) continue;
    count(*pDevice, nullptr);
    for (const auto& pChild : pDevice->vecChild) count(*pChild, pDevice.get());
  }
  return open;
}

struct Usage {
  double dCpu_s;
  long lPeakRss_kB;
};

Usage ReadUsage() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto seconds = [](const timeval& tv) { return static_cast<double>(tv.tv_sec) + tv.tv_usec / 1e6; };
  return {seconds(usage.ru_utime) + seconds(usage.ru_stime), usage.ru_maxrss};
}

void PrintOptional(const char* pszLabel, const std::optional<double>& seconds) {
  if (seconds)
    std::printf("%-26s: %.2f s\n", pszLabel, *seconds);
  else
    std::printf("%-26s: not reached\n", pszLabel);
}

}  // namespace

int main(int argc, char** argv) {
  const char* pszNetns = std::getenv("VELMORA_NETNS");
  if (pszNetns == nullptr || std::strcmp(pszNetns, "1") != 0) {
    std::fprintf(stderr, "query_plan_scale: opens sockets; run it inside scripts/netns-run.sh\n");
    return 2;
  }
  const std::optional<Options> options = ParseOptions(argc, argv);
  if (!options) {
    std::fprintf(stderr,
                 "usage: query_plan_scale --cameras N [--children C] [--config-dir DIR] "
                 "[--interface A.B.C.D] [--limit SECONDS] [--no-capture]\n");
    return 2;
  }

  using Clock = std::chrono::steady_clock;
  const Clock::time_point start = Clock::now();
  CNotifyCounter counter;  // outlives the context that holds it
  CPollEventLoop loop;
  CAppContext app(loop);
  if (app.Start(options->startup) != StartupResult::Started) {
    std::fprintf(stderr, "query_plan_scale: start-up failed: %s\n", Utf16ToUtf8(app.ErrorText()).c_str());
    return 3;
  }
  for (uint32_t dwId : ALL_NOTIFY_IDS) app.NotifyManager().RegisterNotify(dwId, &counter);
  IDeviceManager& devices = app.DeviceManager();

  const Clock::time_point searchStart = Clock::now();
  const Usage atSearch = ReadUsage();
  const auto elapsed = [&] { return std::chrono::duration<double>(Clock::now() - searchStart).count(); };
  devices.SearchDevices(SEARCH_PERIOD_MS);

  const size_t nExpected = options->nCameras + options->nChildren;
  CCompletionLog log;
  Progress progress;
  std::optional<double> allPresent;
  std::optional<double> allComplete;
  Usage atLastCompletion = atSearch;
  while (!allComplete && elapsed() < options->uLimit_s) {
    loop.RunFor(SLICE_MS);
    const double now = elapsed();
    const size_t nCompleteBefore = progress.nComplete;
    progress = log.Measure(devices, now);
    if (progress.nComplete != nCompleteBefore) atLastCompletion = ReadUsage();
    if (!allPresent && progress.nPresent >= options->nCameras && progress.nChildren >= options->nChildren)
      allPresent = now;
    if (allPresent && progress.nComplete >= nExpected) allComplete = now;
  }
  const Usage atEnd = ReadUsage();

  std::printf("cameras expected          : %zu (+ %zu children)\n", options->nCameras, options->nChildren);
  std::printf("cameras present           : %zu (+ %zu children)\n", progress.nPresent, progress.nChildren);
  std::printf("query plans complete      : %zu of %zu\n", progress.nComplete,
              progress.nPresent + progress.nChildren);
  std::printf("start-up                  : %.2f s\n",
              std::chrono::duration<double>(searchStart - start).count());
  PrintOptional("wall time, all present", allPresent);
  PrintOptional("wall time, all complete", allComplete);
  std::printf("plans complete by         : 50%% %.2f s, 90%% %.2f s, 100%% %.2f s\n", log.Quantile(0.5),
              log.Quantile(0.9), log.Quantile(1.0));
  std::printf("passes needed             :");
  const std::vector<size_t>& passes = log.PassHistogram();
  for (size_t n = 0; n < passes.size(); ++n)
    if (passes[n] != 0) std::printf(" %zu: %zu", n, passes[n]);
  std::printf("\n");
  std::printf(
      "client CPU (u+s)          : %.2f s in all, %.2f s from the first search to the last plan completed\n",
      atEnd.dCpu_s, atLastCompletion.dCpu_s - atSearch.dCpu_s);
  std::printf("client peak RSS           : %ld kB (%ld kB at the first search)\n", atEnd.lPeakRss_kB,
              atSearch.lPeakRss_kB);
  std::printf("online datagrams handled  : %llu\n",
              static_cast<unsigned long long>(app.EngCmd().DatagramsDispatched()));
  std::printf("notifications             : online %llu, list info %llu, offline %llu\n",
              static_cast<unsigned long long>(counter.Count(DWORD_NOTIFYID_CAMERA_EXIST_ONLINE)),
              static_cast<unsigned long long>(counter.Count(DWORD_NOTIFYID_CAMERA_LIST_INFO)),
              static_cast<unsigned long long>(counter.Count(DWORD_NOTIFYID_CAMERA_EXIST_OFFLINE)));
  if (allComplete) return 0;
  const OpenPlans open = FindOpenPlans(devices);
  for (const auto& [szKind, nCount] : open.mapCameras)
    std::printf("open plans                : %zu %s\n", nCount, szKind.c_str());
  for (const auto& [szRequest, nCount] : open.mapRequests)
    std::printf("unanswered                : %s x %zu\n", szRequest.c_str(), nCount);
  std::fprintf(stderr, "query_plan_scale: not every query plan complete after %u s\n", options->uLimit_s);
  return 1;
}
