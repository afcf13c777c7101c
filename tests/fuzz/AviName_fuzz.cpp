// The have and need maps over arbitrary file names: the input's first 8 bytes are the requested
// range (two big-endian record times), the rest are names, one per line, in any order. The need
// parts must lie inside the range, ascending and apart, and outside everything the names cover.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "record/RecordTimeMap.h"

namespace {
uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 8) return 0;
  const uint32_t dwFrom = ReadU32(pData), dwTo = ReadU32(pData + 4);
  std::string_view names(reinterpret_cast<const char*>(pData + 8), nSize - 8);
  TimeMap have;
  while (!names.empty()) {
    const size_t nEnd = names.find('\n');
    AddMapTime(have, names.substr(0, nEnd));
    names.remove_prefix(nEnd == std::string_view::npos ? names.size() : nEnd + 1);
  }
  for (const auto& [dwStart, dwEnd] : have)
    if (dwStart >= dwEnd) __builtin_trap();
  uint64_t uNext = dwFrom;
  for (const auto& [dwStart, dwEnd] : CalcNeedTime(have, dwFrom, dwTo)) {
    if (dwStart < uNext || dwStart > dwEnd || dwEnd > dwTo) __builtin_trap();
    for (const auto& [d, e] : have)
      if (dwStart < e && dwEnd >= d) __builtin_trap();
    uNext = uint64_t{dwEnd} + 1;
  }
  return 0;
}
