// The reader of downloaded AVI files on arbitrary file contents: the header check, the chunk walk
// with its pad bytes and size limits, and the camera header's time in each video chunk.
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "avi/AviReader.h"
#include "avi/ExtensionHeader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize == 0) return 0;
  FILE* pFile = fmemopen(const_cast<uint8_t*>(pData), nSize, "rb");
  if (!pFile) return 0;
  CAviReader reader(pFile);
  if (reader.ReadHeader()) {
    AviChunk chunk;
    for (int nCount = 0; nCount < 100000 && reader.NextChunk(chunk); ++nCount)
      if (chunk.enKind != AviChunk::AUDIO) ReadExtensionTime(chunk.data.data(), chunk.data.size());
  }
  std::fclose(pFile);
  return 0;
}
