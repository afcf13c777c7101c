// Discovery answers (code 0x81) through the online engine's receive path, without sockets: copy
// of the datagram, deciphering on the encrypted channel, header check, camera list look-up, the
// answer parser and, for a new camera, the append to the list. Datagrams per second for 1000
// distinct cameras.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "device/CameraItem.h"
#include "protocol/CameraList.h"
#include "protocol/CommandHeader.h"
#include "protocol/DatagramContext.h"
#include "protocol/DiscoveryAnswer.h"
#include "protocol/Packet.h"
#include "protocol/PacketCipher.h"

namespace {

constexpr uint8_t DISCOVERY_ANSWER = 0x81;
constexpr uint32_t CLIENT_IP = 0x7F000001;  // 127.0.0.1
constexpr uint16_t PLAIN_PORT = 8101;
constexpr uint16_t ENCRYPTED_PORT = 8112;
constexpr UINT SOCKET_MESSAGE = 0x8000;  // the first socket of the socket manager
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
  out.WriteU32(CLIENT_IP);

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

// CEngCmd::OnReceive, DispatchCmd and ResCmd_UserScan for one datagram of a command socket, less
// the listeners' notification. False when the datagram is dropped.
bool ReceiveAnswer(CCameraList& cameras, const Answer& answer, uint32_t dwTick) {
  std::array<uint8_t, COMMAND_BUFFER_SIZE> datagram;
  const size_t n = std::min(answer.datagram.size(), datagram.size());
  std::memcpy(datagram.data(), answer.datagram.data(), n);
  if (answer.bEncrypted) DecipherDatagram(datagram.data(), n);
  try {
    CommandHeader header;
    if (!ParseHeader(datagram.data(), n, CLIENT_IP, header) || header.byCode != DISCOVERY_ANSWER)
      return false;
    const DatagramContext ctx{.pBody = header.pBody,
                              .nBodyLength = header.nBodyLength,
                              .dwSourceAddress = answer.dwAddress,
                              .usSourcePort = answer.bEncrypted ? ENCRYPTED_PORT : PLAIN_PORT,
                              .bMulticast = true,
                              .dwDVIPID = header.dwSourceId,
                              .uSocketMessage = SOCKET_MESSAGE,
                              .bEnciphered = answer.bEncrypted};
    // A new camera is listed only once its answer parsed whole.
    CPacket body(ctx.pBody, ctx.nBodyLength);
    if (CameraItem* pItem = cameras.FindAnswering(ctx.dwDVIPID)) {
      pItem->dwClearedByAnswer = 0;
      ParseDiscoveryAnswer(body, *pItem, ctx, dwTick, LANGUAGE_ENGLISH);
    } else {
      CameraItem item;
      item.dwDVIPID = ctx.dwDVIPID;
      ParseDiscoveryAnswer(body, item, ctx, dwTick, LANGUAGE_ENGLISH);
      cameras.Append(std::move(item));
    }
    return true;
  } catch (const CParserException&) {
    return false;
  }
}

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

// Answers accepted.
size_t ReceiveRound(CCameraList& cameras, const std::vector<Answer>& round, uint32_t dwTick) {
  size_t nAccepted = 0;
  for (const Answer& answer : round) nAccepted += ReceiveAnswer(cameras, answer, dwTick) ? 1 : 0;
  return nAccepted;
}

size_t CountListed(const CCameraList& cameras) {
  size_t n = 0;
  for (const CameraItem& item : cameras.Items()) n += 1 + item.children.size();
  return n;
}

// Arguments: channel (0 plain, 1 encrypted, -1 mixed), children per answer (-1 mixed), whether
// the cameras are already listed (later rounds) or the list starts empty (first round), and the
// number of cameras. One item is one datagram.
void BM_DiscoveryRound(benchmark::State& state) {
  const int nChannel = static_cast<int>(state.range(0));
  const int nChildren = static_cast<int>(state.range(1));
  const bool bKnown = state.range(2) != 0;
  const std::vector<Answer> round = BuildRound(nChannel, nChildren, static_cast<uint32_t>(state.range(3)));
  CCameraList known;
  if (bKnown) ReceiveRound(known, round, 0);

  uint32_t dwTick = 0;
  size_t nAccepted = 0;
  size_t nListed = 0;
  for (auto _ : state) {
    ++dwTick;
    if (bKnown) {
      nAccepted = ReceiveRound(known, round, dwTick);
      nListed = CountListed(known);
    } else {
      CCameraList fresh;
      nAccepted = ReceiveRound(fresh, round, dwTick);
      nListed = CountListed(fresh);
    }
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
