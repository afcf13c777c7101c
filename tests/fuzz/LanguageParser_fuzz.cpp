// The language table parser (UTF-16LE text files compiled in or read from disk).
#include <cstdint>
#include <span>

#include "lang/LanguageParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  TextMap texts;
  ParseLanguageTable(std::span<const uint8_t>(pData, nSize), texts);
  return 0;
}
