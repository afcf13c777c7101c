// The elementary-stream writer on arbitrary frame payloads: the first byte sets the extension flag,
// the rest is the payload, whose first byte then claims the extension header's length.
#include <cstddef>
#include <cstdint>

#include "media/ElementaryStreamWriter.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 1) return 0;
  static CElementaryStreamWriter s_writer;
  static const bool s_bOpen = s_writer.Open("/dev/null");
  if (!s_bOpen) __builtin_trap();
  MediaFrame frame;
  frame.byExtension = pData[0] & 1;
  frame.pData = pData + 1;
  frame.ulLen = uint32_t(nSize - 1);
  const uint64_t ullBefore = s_writer.Bytes();
  const bool bWritten = s_writer.Write(frame);
  const uint32_t nHeader = frame.byExtension && frame.ulLen ? frame.pData[0] : 0;
  // A frame is written without its header, or refused when the header claims more than it holds.
  if (bWritten != (nHeader <= frame.ulLen)) __builtin_trap();
  if (bWritten && s_writer.Bytes() - ullBefore != frame.ulLen - nHeader) __builtin_trap();
  return 0;
}
