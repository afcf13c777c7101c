// velmoractl discover: multicast search, sweeps and unicast re-asks for a while, then the camera tree.
#include <arpa/inet.h>

#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>

#include "app/CameraTarget.h"
#include "cli/CommandArgs.h"
#include "cli/Commands.h"
#include "cli/DeviceInfoPrinter.h"
#include "cli/JsonWriter.h"
#include "net/IpText.h"
#include "net/SocketManager.h"
#include "platform/TextConv.h"
#include "protocol/CameraItem.h"
#include "protocol/EngCmd.h"
#include "protocol/EngCmdEvents.h"
#include "protocol/EngOffCmd.h"
#include "protocol/MSCmd.h"

namespace {
// Each search round is followed by up to this long of event handling before the next round.
constexpr uint32_t SEARCH_PERIOD_MS = 3000;

// Writes one camera and then, recursively, its children into the children array, so the JSON keeps
// the camera tree.
void WriteCamera(CJsonWriter& json, const CameraItem& item, CSocketManager& sockets) {
  json.BeginObject();
  WriteCameraIdentity(json, item);
  json.Value("multicast", item.bAnsweredByMulticast != 0)
      .Value("unicast", item.bAnsweredByUnicast != 0)
      .Value("reachedByUnicast", item.bReachedByUnicast != 0)
      .Value("interface", DottedIp(sockets.GetListenIp(item.uSocketMessage)));
  WriteCameraFlags(json, item);
  json.BeginArray("children");
  for (const CameraItem& child : item.children) WriteCamera(json, child, sockets);
  json.EndArray();
  json.EndObject();
}

// The %*s with an empty string indents by two spaces per depth level. The two answer columns print
// "multicast unicast" when both kinds of search answered.
void PrintCamera(const CameraItem& item, CSocketManager& sockets, int nDepth) {
  // Name and serial come from the network: quoted and escaped, so they cannot drive the terminal.
  std::printf("%*s%s  %-6s  %-9s  %s%s  %s:%u  %s  serial %s  via %s\n", 2 * nDepth, "",
              CameraIdHex(item.dwDVIPID).c_str(), CameraKindName(item),
              item.bUseEncryptedProtocol ? "encrypted" : "plain",
              item.bAnsweredByMulticast ? "multicast" : "", item.bAnsweredByUnicast ? " unicast" : "",
              DottedIp(item.dwIP).c_str(), item.usPort, QuotedText(Utf16ToUtf8(item.szName)).c_str(),
              QuotedText(CameraSerial(item)).c_str(),
              DottedIp(sockets.GetListenIp(item.uSocketMessage)).c_str());
  for (const CameraItem& child : item.children) PrintCamera(child, sockets, nDepth + 1);
}

// Counts each top-level camera and its direct children; children of children are not counted.
size_t CountCameras(const CCameraList& cameras) {
  size_t n = 0;
  for (const CameraItem& item : cameras.Items()) n += 1 + item.children.size();
  return n;
}

// The counters of the malformed datagrams each command engine dropped during the run.
std::array<const CMalformedCounters*, 3> MalformedCounters(CAppContext& app) {
  // The engines come in a fixed order, EngCmd, EngOffCmd and then MSCmd, and both the JSON and the
  // text reports follow it.
  return {&app.EngCmd().Malformed(), &app.EngOffCmd().Malformed(), &app.MSCmd().Malformed()};
}

void WriteMalformed(CJsonWriter& json, CAppContext& app) {
  json.BeginObject("malformed");
  for (const CMalformedCounters* pCounters : MalformedCounters(app)) {
    json.BeginObject(pCounters->Engine());
    // Walks the reasons by index, from 0 to MALFORMED_REASON_COUNT - 1, cast to the enum, so every
    // reason gets a key even when its count is zero.
    for (size_t i = 0; i < MALFORMED_REASON_COUNT; ++i) {
      const auto enReason = static_cast<MalformedReason>(i);
      json.Value(CMalformedCounters::ReasonName(enReason), static_cast<int64_t>(pCounters->Count(enReason)));
    }
    json.EndObject();
  }
  json.EndObject();
}

void PrintMalformed(CAppContext& app) {
  for (const CMalformedCounters* pCounters : MalformedCounters(app))
    std::printf("malformed %s: %llu (%s)\n", pCounters->Engine(),
                static_cast<unsigned long long>(pCounters->Total()), pCounters->Text().c_str());
}

// Ends the run once the expected number of cameras is listed.
struct CExpectWatch final : IMessageTarget {
  // Holds references to the loop and the list, so it must not outlive them; RunDiscover keeps it
  // on its stack for the run.
  CExpectWatch(CPollEventLoop& loop, const CCameraList& cameras, size_t uExpect)
      : m_loop(loop), m_cameras(cameras), m_uExpect(uExpect) {}
  LRESULT OnMessage(HWND, UINT, WPARAM, LPARAM) override {
    // Runs on each discovery event. The count is taken again each time, so the loop quits on the
    // event that brings the listed cameras up to the expected number.
    if (CountCameras(m_cameras) >= m_uExpect) m_loop.Quit();
    return 0;
  }
  CPollEventLoop& m_loop;
  const CCameraList& m_cameras;
  size_t m_uExpect;
};

int RunDiscover(CAppContext& app, CPollEventLoop& loop, unsigned uWait_s, unsigned uExpect, bool bJson,
                bool bStats) {
  CEngCmd& eng = app.EngCmd();
  // The deadline is absolute: --wait 15 gives now + 15000 ms.
  const uint64_t deadline = loop.NowMs() + uWait_s * 1000ULL;
  // With --expect, stop as soon as that many cameras (children included) are listed.
  CExpectWatch watch(loop, eng.Cameras(), uExpect);
  const HWND hWatch = loop.CreateWindow(&watch);
  // The watch is subscribed only with --expect, because with 0 its test would hold at once and end
  // the search on the first event.
  if (uExpect) eng.Subscribe(EVT_DISCOVERY, hWatch, WM_USER, false);
  // Each round sends a multicast and a unicast search, then handles events for 3 s or for whatever
  // is left of the wait. With --wait 15 that makes five rounds; with --wait 0 the loop never runs
  // and the list is empty. The watch's Quit also ends it early.
  for (uint64_t now = loop.NowMs(); now < deadline && !loop.IsQuitting(); now = loop.NowMs()) {
    eng.Search();
    eng.SearchUnicast();
    loop.RunFor(static_cast<uint32_t>(std::min<uint64_t>(SEARCH_PERIOD_MS, deadline - now)));
  }
  // Unsubscribed before the window is destroyed, so that no later event reaches the window or the
  // watch, which goes out of scope with this function.
  eng.Unsubscribe(EVT_DISCOVERY, hWatch);
  loop.DestroyWindow(hWatch);

  if (bJson) {
    CJsonWriter json;
    json.BeginObject().BeginArray("cameras");
    for (const CameraItem& item : eng.Cameras().Items()) WriteCamera(json, item, app.Sockets());
    json.EndArray();
    if (bStats) WriteMalformed(json, app);
    json.EndObject();
    std::printf("%s\n", json.Text().c_str());
  } else {
    for (const CameraItem& item : eng.Cameras().Items()) PrintCamera(item, app.Sockets(), 0);
    // This count covers top-level cameras only, unlike the --expect test, which includes children.
    std::printf("%zu camera(s)\n", eng.Cameras().Items().size());
    if (bStats) PrintMalformed(app);
  }
  // The run succeeds whether or not any camera was found.
  return EXIT_OK;
}
}  // namespace

// No positional argument is accepted. --wait defaults to 15 s, with at most 3600. --expect
// defaults to 0, which means no early stop, with at most 1000000.
std::optional<CommandRun> ParseDiscover(const std::vector<std::string>& args) {
  CCommandArgs cmd(args, {"--wait", "--expect"}, {"--json", "--stats"});
  if (!cmd.Ok()) {
    std::fprintf(stderr, "velmoractl: discover: %s\n", cmd.Error().c_str());
    return std::nullopt;
  }
  if (!cmd.Positional().empty()) {
    std::fprintf(stderr, "velmoractl: discover: unexpected argument: %s\n", cmd.Positional().front().c_str());
    return std::nullopt;
  }
  unsigned uWait_s = 15;
  unsigned uExpect = 0;
  if (auto wait = cmd.Value("--wait"); wait && !ParseUnsignedText("--wait", *wait, 3600, uWait_s))
    return std::nullopt;
  if (auto expect = cmd.Value("--expect");
      expect && !ParseUnsignedText("--expect", *expect, 1000000, uExpect))
    return std::nullopt;
  const bool bJson = cmd.Flag("--json");
  const bool bStats = cmd.Flag("--stats");
  // The parsed values are captured by copy, so the run needs nothing from args.
  return [=](CAppContext& app, CPollEventLoop& loop) {
    return RunDiscover(app, loop, uWait_s, uExpect, bJson, bStats);
  };
}
