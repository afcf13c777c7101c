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

struct MediaCounters {
  uint32_t uFrames = 0;     // media frames sent
  uint32_t uDatagrams = 0;  // their segments
  uint32_t uTalkPackets = 0;
  uint32_t uTalkBytes = 0;
  uint32_t uWrongProofs = 0;  // start and stop requests refused for their proof
};

inline void PrintCameraStats(std::FILE* out, const char* pszLabel, const CameraStats& s,
                             const MediaCounters& m) {
  std::fprintf(out,
               "camsim stats %s requests=%u ignored=%u answers=%u sent=%u senderrors=%u dropped=%u "
               "duplicated=%u reordered=%u truncated=%u garbage=%u mediaframes=%u mediadatagrams=%u "
               "talk=%u talkbytes=%u wrongproofs=%u\n",
               pszLabel, s.uRequests, s.uIgnored, s.uAnswers, s.uSent, s.uSendErrors, s.uDropped,
               s.uDuplicated, s.uReordered, s.uTruncated, s.uGarbage, m.uFrames, m.uDatagrams, m.uTalkPackets,
               m.uTalkBytes, m.uWrongProofs);
}

}  // namespace camsim
