/*
 * Computes CRC-32 through zlib, feeding the buffer in chunks no longer than zlib's uInt can count,
 * so buffers of any size_t length are covered.
 */
#include "protocol/Crc32.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

uint32_t Crc32(const void* pData, size_t n) {
  const Bytef* p = static_cast<const Bytef*>(pData);
  uLong crc = crc32(0L, Z_NULL, 0);
  while (n != 0) {
    const uInt nChunk = static_cast<uInt>(std::min<size_t>(n, std::numeric_limits<uInt>::max()));
    crc = crc32(crc, p, nChunk);
    p += nChunk;
    n -= nChunk;
  }
  return static_cast<uint32_t>(crc);
}
