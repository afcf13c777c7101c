// The media frame header decoder on arbitrary frames.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/DecodeMedia.h"
#include "net/ParserException.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  std::vector<uint8_t> frameBytes(pData, pData + nSize);  // decoding rewrites extension words in place
  MediaFrame frame;
  try {
    if (DecodeMedia(frameBytes.data(), uint32_t(frameBytes.size()), frame) &&
        (frame.pData != frameBytes.data() + 8 || frame.ulLen != nSize - 8))
      __builtin_trap();
  } catch (const CParserException&) {
  }
  return 0;
}
