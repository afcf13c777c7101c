// SD-download datagrams as the media engine splits them: the first byte picks the record-protocol
// version (3 or 4), the rest is the datagram. Every frame handed on must lie inside the datagram.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/DownloadPacket.h"
#include "net/ParserException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 1) return 0;
  const uint16_t usMsVersion = (pData[0] & 1) != 0 ? 4 : 3;
  std::vector<uint8_t> datagram(pData + 1, pData + nSize);
  const uint8_t* pBegin = datagram.data();
  const uint8_t* pEnd = pBegin + datagram.size();
  try {
    ForEachDownloadFrame(datagram.data(), uint32_t(datagram.size()), usMsVersion,
                         [&](DownloadFrame& frame, uint32_t) {
                           if (frame.pRawData < pBegin || frame.pRawData + frame.ulRawLen > pEnd)
                             __builtin_trap();
                           if (frame.pData + frame.ulLen != frame.pRawData + frame.ulRawLen) __builtin_trap();
                         });
  } catch (const CParserException&) {
  }
  return 0;
}
