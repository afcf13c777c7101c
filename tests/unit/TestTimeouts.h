#pragma once
// Waits on real threads (decoding, players, sound servers) give up after a time that suits a normal
// build. The sanitizer runs are several times slower: they set VELMORA_TEST_TIMEOUT_SCALE, and every
// such wait takes its limit through WaitLimitMs.
#include <cstdlib>

inline int WaitLimitMs(int nMs) {
  const char* pszScale = std::getenv("VELMORA_TEST_TIMEOUT_SCALE");
  const int nScale = pszScale ? std::atoi(pszScale) : 1;
  return nScale > 1 ? nMs * nScale : nMs;
}
