#pragma once
// Counters printed by --stats when the simulator stops.
#include <cstdint>
#include <cstdio>

namespace camsim {

struct CameraStats {
  uint32_t uRequests = 0;  // requests that reached the camera
  uint32_t uIgnored = 0;   // of those, not answered (wrong code, key, destination or channel mode)
  uint32_t uAnswers = 0;   // answers built
  uint32_t uSent = 0;      // datagrams sent, junk and duplicates included
  uint32_t uSendErrors = 0;
  uint32_t uDropped = 0;
  uint32_t uDuplicated = 0;
  uint32_t uReordered = 0;
  uint32_t uTruncated = 0;
  uint32_t uGarbage = 0;
};

inline void PrintCameraStats(std::FILE* out, const char* pszLabel, const CameraStats& s) {
  std::fprintf(out,
               "camsim stats %s requests=%u ignored=%u answers=%u sent=%u senderrors=%u dropped=%u "
               "duplicated=%u reordered=%u truncated=%u garbage=%u\n",
               pszLabel, s.uRequests, s.uIgnored, s.uAnswers, s.uSent, s.uSendErrors, s.uDropped,
               s.uDuplicated, s.uReordered, s.uTruncated, s.uGarbage);
}

}  // namespace camsim
