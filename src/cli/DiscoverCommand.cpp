// velmoractl discover: multicast search, sweeps and unicast re-asks for a while, then the camera tree.
#include <arpa/inet.h>

#include <charconv>
#include <cstdio>
#include <cstring>

#include "cli/Commands.h"
#include "cli/JsonWriter.h"
#include "device/CameraItem.h"
#include "net/SocketManager.h"
#include "platform/TextConv.h"
#include "protocol/EngCmd.h"
#include "protocol/EngCmdEvents.h"

namespace {
constexpr uint32_t SEARCH_PERIOD_MS = 3000;

std::string Dotted(uint32_t ulIp) {
  in_addr a{htonl(ulIp)};
  char text[INET_ADDRSTRLEN] = {};
  inet_ntop(AF_INET, &a, text, sizeof text);
  return text;
}

// The camera id as its four wire bytes in hex.
std::string IdHex(uint32_t dwDVIPID) {
  uint8_t bytes[4];
  std::memcpy(bytes, &dwDVIPID, 4);
  char text[9];
  std::snprintf(text, sizeof text, "%02X%02X%02X%02X", bytes[0], bytes[1], bytes[2], bytes[3]);
  return text;
}

const char* KindName(const CameraItem& item) {
  switch (CameraKindOf(item)) {
    case PARENT: return "parent";
    case CHILD: return "child";
    default: return "single";
  }
}

std::string Serial(const CameraItem& item) {
  return std::string(item.szSerial, strnlen(item.szSerial, sizeof item.szSerial));
}

bool HasVerifier(const CameraItem& item) {
  for (uint8_t b : item.pszEncryptedSourceId)
    if (b != 0) return true;
  return false;
}

void WriteCamera(CJsonWriter& json, const CameraItem& item, CSocketManager& sockets) {
  json.BeginObject();
  json.Value("id", IdHex(item.dwDVIPID))
      .Value("name", Utf16ToUtf8(item.szName))
      .Value("serial", Serial(item))
      .Value("address", Dotted(item.dwIP))
      .Value("port", static_cast<int>(item.usPort))
      .Value("kind", KindName(item))
      .Value("channel", item.bUseEncryptedProtocol ? "encrypted" : "plain")
      .Value("multicast", item.bAnsweredByMulticast != 0)
      .Value("unicast", item.bAnsweredByUnicast != 0)
      .Value("reachedByUnicast", item.bReachedByUnicast != 0)
      .Value("interface", Dotted(sockets.GetListenIp(item.uSocketMessage)));
  json.BeginObject("flags")
      .Value("sd", item.bHasSD != 0)
      .Value("wifi", item.bHasWifi != 0)
      .Value("3g", item.bHas3G != 0)
      .Value("nas", item.bHasNAS != 0)
      .Value("frameRange", item.bFrameRangeSupport != 0)
      .Value("upnp", static_cast<int>(item.bUpnpIsSupport))
      .Value("recordFlag", static_cast<int>(item.RecordFlag))
      .Value("dvipMode", item.dwDVIPMode)
      .Value("encryptVersion", static_cast<int>(item.bEncryptVersion))
      .Value("password", HasVerifier(item))
      .EndObject();
  json.BeginArray("children");
  for (const CameraItem& child : item.children) WriteCamera(json, child, sockets);
  json.EndArray();
  json.EndObject();
}

void PrintCamera(const CameraItem& item, CSocketManager& sockets, int nDepth) {
  std::printf("%*s%s  %-6s  %-9s  %s%s  %s:%u  \"%s\"  serial %s  via %s\n", 2 * nDepth, "",
              IdHex(item.dwDVIPID).c_str(), KindName(item), item.bUseEncryptedProtocol ? "encrypted" : "plain",
              item.bAnsweredByMulticast ? "multicast" : "", item.bAnsweredByUnicast ? " unicast" : "",
              Dotted(item.dwIP).c_str(), item.usPort, Utf16ToUtf8(item.szName).c_str(), Serial(item).c_str(),
              Dotted(sockets.GetListenIp(item.uSocketMessage)).c_str());
  for (const CameraItem& child : item.children) PrintCamera(child, sockets, nDepth + 1);
}
bool ParseUnsigned(const CCommandArgs& cmd, const char* szName, unsigned uMax, unsigned& uValue) {
  auto text = cmd.Value(szName);
  if (!text) return true;
  auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), uValue);
  if (ec == std::errc() && end == text->data() + text->size() && uValue <= uMax) return true;
  std::fprintf(stderr, "velmoractl: %s: not a number (0..%u): %s\n", szName, uMax, text->c_str());
  return false;
}

size_t CountCameras(const CCameraList& cameras) {
  size_t n = 0;
  for (const CameraItem& item : cameras.Items()) n += 1 + item.children.size();
  return n;
}

// Ends the run once the expected number of cameras is listed.
struct CExpectWatch final : IMessageTarget {
  CExpectWatch(CPollEventLoop& loop, const CCameraList& cameras, size_t uExpect)
      : m_loop(loop), m_cameras(cameras), m_uExpect(uExpect) {}
  LRESULT OnMessage(HWND, UINT, WPARAM, LPARAM) override {
    if (CountCameras(m_cameras) >= m_uExpect) m_loop.Quit();
    return 0;
  }
  CPollEventLoop& m_loop;
  const CCameraList& m_cameras;
  size_t m_uExpect;
};

int RunDiscover(CAppContext& app, CPollEventLoop& loop, unsigned uWait_s, unsigned uExpect, bool bJson) {

  CEngCmd& eng = app.EngCmd();
  const uint64_t deadline = loop.NowMs() + uWait_s * 1000ULL;
  // With --expect, stop as soon as that many cameras (children included) are listed.
  CExpectWatch watch(loop, eng.Cameras(), uExpect);
  const HWND hWatch = loop.CreateWindow(&watch);
  if (uExpect) eng.Subscribe(EVT_DISCOVERY, hWatch, WM_USER, false);
  for (uint64_t now = loop.NowMs(); now < deadline && !loop.IsQuitting(); now = loop.NowMs()) {
    eng.Search();
    eng.SearchUnicast();
    loop.RunFor(static_cast<uint32_t>(std::min<uint64_t>(SEARCH_PERIOD_MS, deadline - now)));
  }
  eng.Unsubscribe(EVT_DISCOVERY, hWatch);
  loop.DestroyWindow(hWatch);

  if (bJson) {
    CJsonWriter json;
    json.BeginObject().BeginArray("cameras");
    for (const CameraItem& item : eng.Cameras().Items()) WriteCamera(json, item, app.Sockets());
    json.EndArray().EndObject();
    std::printf("%s\n", json.Text().c_str());
  } else {
    for (const CameraItem& item : eng.Cameras().Items()) PrintCamera(item, app.Sockets(), 0);
    std::printf("%zu camera(s)\n", eng.Cameras().Items().size());
  }
  return EXIT_OK;
}
}  // namespace

std::optional<CommandRun> ParseDiscover(const std::vector<std::string>& args) {
  CCommandArgs cmd(args, {"--wait", "--expect"}, {"--json"});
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
  if (!ParseUnsigned(cmd, "--wait", 3600, uWait_s) || !ParseUnsigned(cmd, "--expect", 1000000, uExpect))
    return std::nullopt;
  const bool bJson = cmd.Flag("--json");
  return [=](CAppContext& app, CPollEventLoop& loop) { return RunDiscover(app, loop, uWait_s, uExpect, bJson); };
}
