// Media reassembly: the input is cut into datagrams, each preceded by a 3-byte record: length
// (u16, big-endian), then a byte whose low 2 bits pick the sender's address, the next 3 its port,
// and whose upper 3 bits move the clock forward (and run the timer's purge). Every frame delivered
// must lie within the receive buffer, and the tables must stay within their budgets.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "net/MediaReassembly.h"

namespace {
class CFuzzFilter final : public IMediaFilter {
 public:
  bool IsNeedMediaData() const override { return true; }
  bool IsValidMediaData(const uint8_t* pFrame, int nLength) const override {
    return nLength > 0 && pFrame[0] != 0xFF;
  }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  static std::vector<uint8_t> buffer(CMediaReassembly::kMaxFrameLength);
  CFuzzFilter filter;
  MediaSocketHooks hooks{&filter, nullptr};
  CMediaReassembly reassembly;
  reassembly.SetHooks(&hooks, 8103);
  size_t nPos = 0;
  uint32_t uNow = 1000;
  auto read = [&](uint8_t* pOut, int nOutSize, uint32_t* pdwIp, uint16_t* pusPort) -> int {
    if (nPos + 3 > nSize) return 0;
    const size_t nLength = std::min<size_t>(size_t(pData[nPos]) << 8 | pData[nPos + 1], nSize - nPos - 3);
    const uint8_t byControl = pData[nPos + 2];
    nPos += 3;
    const size_t nCopy = std::min<size_t>(nLength, size_t(nOutSize));
    std::memcpy(pOut, pData + nPos, nCopy);
    nPos += nLength;
    *pdwIp = 0x7F000001 + (byControl & 3);
    *pusPort = uint16_t(4000 + ((byControl >> 2) & 7));
    uNow += uint32_t(byControl >> 5) * 700;
    return int(nCopy);
  };
  for (int nCalls = 0; nCalls < 10000; ++nCalls) {
    uint32_t dwIp = 0;
    uint16_t usPort = 0;
    const int n = reassembly.Receive(read, uNow, buffer.data(), int(buffer.size()), &dwIp, &usPort);
    if (n > int(buffer.size())) __builtin_trap();
    if (reassembly.Pool().UsedCount() > CMediaReassembly::kSocketBudgetBlocks) __builtin_trap();
    if (reassembly.SenderCount() > CMediaReassembly::kMaxSenders) __builtin_trap();
    reassembly.PurgeIdle(uNow);
    if (n <= 0 && nPos + 3 > nSize) break;
  }
  return 0;
}
