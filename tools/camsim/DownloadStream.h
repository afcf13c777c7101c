#pragma once
// An SD-card download as a camera sends it: the recorded frames of the asked range as sub-packets
// (a 20-byte sub-header with the send sequence and the record time, then the media frame), packed
// into datagrams and paced by the client's acknowledgements: at most a window of sub-packets is
// unacknowledged at a time, and what stays unacknowledged is sent again. Faults of the download
// (loss, duplicates, reordering, a silence) act on its datagrams.
#include <cstdint>
#include <deque>
#include <fstream>
#include <map>
#include <optional>
#include <random>
#include <span>
#include <vector>

#include "DownloadFrames.h"
#include "MediaConfig.h"

namespace camsim {

constexpr size_t kDownloadSubHeaderBytes = 20;

class CDownloadStream {
 public:
  CDownloadStream(CRecordedFrames frames, const DownloadConfig& config, uint64_t uNow_ms, uint32_t uSeed,
                  std::ofstream* pDump);

  // The client's acknowledgement: the send sequences it got and its highest sequence received
  // without a gap (0xFFFFFFFF: none yet).
  void OnAck(std::span<const uint32_t> sendSeqs, uint32_t dwMaxContinuousAck);
  // The download datagrams (before cutting into segments) to send now.
  std::vector<std::vector<uint8_t>> TakeDue(uint64_t uNow_ms);
  std::optional<uint64_t> NextDue_ms(uint64_t uNow_ms) const;
  // Every frame sent and acknowledged.
  bool IsFinished() const { return m_bExhausted && m_unacked.empty(); }
  uint64_t SubPackets() const { return m_uSubPackets; }

 private:
  struct SubPacket {
    std::vector<uint8_t> bytes;  // sub-header and frame
    uint64_t uLastSend_ms = 0;
  };

  void Refill();
  std::vector<std::vector<uint8_t>> Pack(const std::vector<uint32_t>& seqs);
  void ApplyFaults(std::vector<std::vector<uint8_t>>& datagrams);

  CRecordedFrames m_frames;
  DownloadConfig m_config;
  std::ofstream* m_pDump;
  std::mt19937 m_random;
  uint32_t m_dwNextSeq = 0;
  bool m_bExhausted = false;
  std::map<uint32_t, SubPacket> m_unacked;     // by send sequence
  std::optional<std::vector<uint8_t>> m_held;  // reordering: sent after the next datagram
  uint64_t m_uSubPackets = 0;
  uint64_t m_uSilentUntil_ms = 0;
  bool m_bSilenceDone = false;
};

}  // namespace camsim
