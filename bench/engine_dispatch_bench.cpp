// Discovery answers (code 0x81) through the online engine's receive path, without sockets:
// CEngCmd::DispatchDatagram copies the datagram, deciphers it on the encrypted channel, checks the
// header, looks the camera up, parses the answer, lists a new camera and notifies the listeners.
// Datagrams per second for 1000 distinct cameras.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "net/Packet.h"
#include "net/SocketManager.h"
#include "platform/VirtualEventLoop.h"
#include "protocol/CameraItem.h"
#include "protocol/CommandHeader.h"
#include "protocol/EngCmd.h"
#include "protocol/EngCmdEvents.h"
#include "protocol/PacketCipher.h"

namespace {

constexpr uint8_t DISCOVERY_ANSWER = 0x81;
constexpr UINT SOCKET_MESSAGE = CSocketManager::kSocketMsgBase;  // the first socket of the manager
constexpr UINT DISCOVERY_MESSAGE = WM_USER + 1;
constexpr uint8_t FLAG_SD = 0x01;
constexpr uint8_t FLAG_CHILD_LIST = 0x08;

struct Answer {
  std::vector<uint8_t> datagram;  // as it arrives, enciphered on the encrypted channel
  uint32_t dwAddress;
  bool bEncrypted;
  uint32_t nChildren;
};

// Text in a NUL-padded field of nWidth (at most 32) bytes.
void WriteText(CPacket& out, std::string_view text, size_t nWidth) {
  std::array<char, 32> field{};
  std::memcpy(field.data(), text.data(), std::min({text.size(), nWidth, field.size()}));
  out.WriteBytes(field.data(), nWidth);
}

// One camera's answer to a multicast request, laid out as the cameras send it: header, the
// 104 mandatory body bytes, the optional fields and, for a recorder, its child records.
Answer BuildAnswer(uint32_t nCamera, uint32_t nChildren, bool bEncrypted) {
  const uint32_t dwAddress = 0x7F000000 | (1 + nCamera / 250) << 8 | (1 + nCamera % 250);
  const uint32_t dwId = 0x564D0000 | nCamera;
  std::vector<uint8_t> bytes(COMMAND_BUFFER_SIZE);
  CPacket out(bytes.data(), bytes.size());
  char szText[32];

  out.WriteU8(COMMAND_MAGIC);
  out.WriteU8(DISCOVERY_ANSWER);
  out.WriteU16(0);
  out.WriteU16(0);  // total length, filled in below
  out.WriteU16(0);
  out.WriteU32(dwId);  // source id: the camera id bytes
  // An engine that was not initialised has local address 0 and drops answers addressed to the
  // client's own address; the broadcast destination passes every client's header check.
  out.WriteU32(BROADCAST_DESTINATION);

  std::snprintf(szText, sizeof szText, "Bench %u", nCamera);
  WriteText(out, szText, 32);
  std::snprintf(szText, sizeof szText, "VMB%09u", nCamera);
  WriteText(out, szText, CAMERA_SERIAL_BYTES);
  out.WriteU8(static_cast<uint8_t>((nCamera % 2 ? FLAG_SD : 0) | (nChildren ? FLAG_CHILD_LIST : 0)));
  // UPnP, kept, UPnP enabled, record flag (2: enabled), kept, kept, encrypt version
  const uint8_t kept[7] = {0, 0, 0, 2, 0, 0, 0};
  out.WriteBytes(kept, sizeof kept);
  const uint8_t zeros[20] = {};
  out.WriteBytes(zeros, 16);  // offsets 60-75
  out.WriteBytes(zeros, CAMERA_VERIFIER_BYTES);
  out.WriteU32(dwAddress);
  out.WriteU32(0);   // D-server mode
  out.WriteU16(80);  // port
  out.WriteU16(0);
  out.WriteU32(0x01020304);  // password challenge
  out.WriteU32(nCamera);
  out.WriteU8(0);
  out.WriteU8(0);  // NAS status
  out.WriteU32(0);
  if (nChildren != 0) {
    out.WriteU32(nChildren);
    for (uint32_t c = 1; c <= nChildren; ++c) {
      out.WriteU32(dwId + (c << 24));
      std::snprintf(szText, sizeof szText, "Bench %u CH%u", nCamera, c);
      WriteText(out, szText, 32);
      std::snprintf(szText, sizeof szText, "VMB%09u-C%02u", nCamera, c);
      WriteText(out, szText, CAMERA_SERIAL_BYTES);
      out.WriteBytes(zeros, CAMERA_VERIFIER_BYTES);
      out.WriteU8(static_cast<uint8_t>(c % 2));
      out.WriteU8(0);
    }
  }
  bytes.resize(out.Position());
  CPacket(bytes.data() + 4, 2).WriteU16(static_cast<uint16_t>(bytes.size()));
  if (bEncrypted) EncipherDatagram(bytes.data(), bytes.size());
  return {std::move(bytes), dwAddress, bEncrypted, nChildren};
}

// A real engine without sockets: the socket manager and the engine are built but the engine is
// not initialised, so no socket is opened. A window listening to the discovery event counts the
// answers that parsed whole.
class CEngineUnderTest final : private IMessageTarget {
 public:
  CEngineUnderTest()
      : m_sockets(m_loop), m_engine(m_loop, m_sockets, false), m_hWnd(m_loop.CreateWindow(this)) {
    m_engine.Subscribe(EVT_DISCOVERY, m_hWnd, DISCOVERY_MESSAGE, false);
  }
  ~CEngineUnderTest() {
    m_engine.Unsubscribe(EVT_DISCOVERY, m_hWnd);
    m_loop.DestroyWindow(m_hWnd);
  }
  CEngineUnderTest(const CEngineUnderTest&) = delete;
  CEngineUnderTest& operator=(const CEngineUnderTest&) = delete;

  // Feeds the answers in as the socket layer hands them in; returns the answers listed.
  size_t ReceiveRound(const std::vector<Answer>& round) {
    const size_t nBefore = m_nListedAnswers;
    for (const Answer& answer : round)
      m_engine.DispatchDatagram(answer.datagram, answer.dwAddress,
                                answer.bEncrypted ? CEngCmd::ENCRYPTED_PORT : CEngCmd::PLAIN_PORT, true,
                                answer.bEncrypted, SOCKET_MESSAGE);
    return m_nListedAnswers - nBefore;
  }

  size_t CountListed() const {
    size_t n = 0;
    for (const CameraItem& item : m_engine.Cameras().Items()) n += 1 + item.children.size();
    return n;
  }

 private:
  LRESULT OnMessage(HWND, UINT uMsg, WPARAM, LPARAM lParam) override {
    if (uMsg == DISCOVERY_MESSAGE && lParam != 0) ++m_nListedAnswers;
    return 0;
  }

  CVirtualEventLoop m_loop;
  CSocketManager m_sockets;
  CEngCmd m_engine;
  HWND m_hWnd;
  size_t m_nListedAnswers = 0;
};

// The answers of one discovery round: every camera once, on the channel and with the children
// that the variant selects (channel -1 and children -1: a mixed network, a quarter of the cameras
// encrypted and every tenth one a recorder with 8 children).
std::vector<Answer> BuildRound(int nChannel, int nChildren, uint32_t nCameras) {
  std::vector<Answer> round;
  for (uint32_t i = 0; i < nCameras; ++i) {
    const bool bEncrypted = nChannel < 0 ? i % 4 == 3 : nChannel == 1;
    const uint32_t nKids = nChildren < 0 ? (i % 10 == 9 ? 8 : 0) : static_cast<uint32_t>(nChildren);
    round.push_back(BuildAnswer(i, nKids, bEncrypted));
  }
  return round;
}

// Arguments: channel (0 plain, 1 encrypted, -1 mixed), children per answer (-1 mixed), whether
// the cameras are already listed (later rounds) or the list starts empty (first round), and the
// number of cameras. One item is one datagram.
void BM_DiscoveryRound(benchmark::State& state) {
  const int nChannel = static_cast<int>(state.range(0));
  const int nChildren = static_cast<int>(state.range(1));
  const bool bKnown = state.range(2) != 0;
  const std::vector<Answer> round = BuildRound(nChannel, nChildren, static_cast<uint32_t>(state.range(3)));
  // A fresh engine per round when the list starts empty; building it is not timed.
  auto pEngine = std::make_unique<CEngineUnderTest>();
  if (bKnown) pEngine->ReceiveRound(round);

  size_t nAccepted = 0;
  size_t nListed = 0;
  for (auto _ : state) {
    if (!bKnown) {
      state.PauseTiming();
      pEngine = std::make_unique<CEngineUnderTest>();
      state.ResumeTiming();
    }
    nAccepted = pEngine->ReceiveRound(round);
    nListed = pEngine->CountListed();
    benchmark::DoNotOptimize(nListed);
  }

  size_t nExpected = 0;
  size_t nBytes = 0;
  for (const Answer& answer : round) {
    nExpected += 1 + answer.nChildren;
    nBytes += answer.datagram.size();
  }
  if (nAccepted != round.size() || nListed != nExpected) {
    state.SkipWithError("answers dropped or cameras missing: the path under test is broken");
    return;
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * round.size()));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * nBytes));
}

// 1000 cameras in every combination, a mixed network, and one camera answering again and again
// (the parse cost without the list search).
BENCHMARK(BM_DiscoveryRound)
    ->ArgNames({"channel", "children", "known", "cameras"})
    ->ArgsProduct({{0, 1}, {0, 8}, {0, 1}, {1000}})
    ->Args({-1, -1, 0, 1000})
    ->Args({-1, -1, 1, 1000})
    ->Args({0, 0, 1, 1})
    ->Args({1, 0, 1, 1})
    ->Args({0, 8, 1, 1})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
