// The Mpeg4 picture-size reader on arbitrary stream headers of exactly the given length.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/PictureSize.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  std::vector<uint8_t> header(pData, pData + nSize);
  uint32_t ulWidth = 0, ulHeight = 0;
  ReadMpeg4PictureSize(header.data(), header.size(), ulWidth, ulHeight);
  return 0;
}
