#pragma once
// Shared by the fuzz targets. An input carries several datagrams, so one input can build state (a
// discovery, then answers) as a camera's datagrams do: each is a flags byte, a big-endian 16-bit
// length and that many bytes (fewer at the end of the input). At most 64 per input.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "log/DebugLog.h"
#include "net/SocketManager.h"
#include "platform/Paths.h"
#include "protocol/EngCmd.h"
#include "protocol/PacketCipher.h"

namespace fuzz {

template <typename Handle>
void ForEachDatagram(const uint8_t* pData, size_t nSize, Handle handle) {
  size_t i = 0;
  for (int nCount = 0; nCount < 64 && i + 3 <= nSize; ++nCount) {
    const uint8_t byFlags = pData[i];
    const size_t nLength = std::min<size_t>(size_t(pData[i + 1]) << 8 | pData[i + 2], nSize - i - 3);
    i += 3;
    handle(byFlags, std::span<const uint8_t>(pData + i, nLength));
    i += nLength;
  }
}

// One datagram into the online engine's receive entry. Flags: bit 1 a multicast group; bit 0 the
// encrypted channel, for which the plain bytes of the input are enciphered first, so that mutations
// reach the answer handlers (raw cipher text is the cipher target's).
inline void DispatchOnline(CEngCmd& engine, uint8_t byFlags, std::span<const uint8_t> datagram) {
  const bool bEncrypted = (byFlags & 1) != 0;
  std::vector<uint8_t> bytes(datagram.begin(), datagram.end());
  if (bEncrypted) EncipherDatagram(bytes.data(), bytes.size());
  engine.DispatchDatagram(bytes, 0x7F000014,
                          bEncrypted ? CEngCmd::ENCRYPTED_UNICAST_PORT : CEngCmd::PLAIN_UNICAST_PORT,
                          (byFlags & 2) != 0, bEncrypted, CSocketManager::kSocketMsgBase);
}

// Every log line is formatted (so its reads of packet fields run) and written nowhere: the log
// folder does not exist. An assertion report of an earlier input switched the log off: back on.
inline void FormatLogLinesOnly() {
  static const bool bOnce = [] {
    Paths::SetLogDirOverride("/nonexistent/velmora-fuzz");
    return true;
  }();
  (void)bOnce;
  DebugLogTest::Reset();
  SetLogLevel(5);
}

}  // namespace fuzz
