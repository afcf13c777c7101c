/*
 * Turns recorded frames into acknowledged download datagrams. Refill pulls frames into m_unacked,
 * keyed by send sequence, until the window is full. TakeDue picks the sub-packets never sent or
 * whose resend time has passed, packs them in sequence order and applies the faults, while OnAck
 * removes what the client got. NextDue_ms tells the caller when TakeDue next has work.
 */
#include "DownloadStream.h"

#include <utility>

#include "SimLog.h"

namespace camsim {
namespace {

constexpr uint32_t kNoAck = 0xFFFFFFFF;

void PutU32(std::vector<uint8_t>& out, uint32_t dwValue) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(dwValue >> shift));
}

// Sub-header: length (low 16 bits big-endian, then bits 16-23), 5 zero bytes, send sequence,
// record time, end of the recorded stretch; then the frame.
std::vector<uint8_t> BuildSubPacket(const RecordedFrame& frame, uint32_t dwSendSeq) {
  // Example: a 70 000-byte frame gives a length of 70 020 = 0x011184, written as 0x11 0x84 0x01.
  // The three length bytes, five zeros and three words make the 20-byte header.
  const auto uLength = static_cast<uint32_t>(kDownloadSubHeaderBytes + frame.frame.size());
  std::vector<uint8_t> out;
  out.reserve(uLength);
  out.push_back(static_cast<uint8_t>(uLength >> 8));
  out.push_back(static_cast<uint8_t>(uLength));
  out.push_back(static_cast<uint8_t>(uLength >> 16));
  out.insert(out.end(), 5, 0);
  PutU32(out, dwSendSeq);
  PutU32(out, frame.dwRecordTime);
  PutU32(out, frame.dwStretchEnd);
  out.insert(out.end(), frame.frame.begin(), frame.frame.end());
  return out;
}

// Dump record: kind ('v' or 'a'), record time in microseconds (u64 big-endian), length (u32
// big-endian), the picture or audio bytes.
void Dump(std::ofstream& dump, const RecordedFrame& frame) {
  // The 13-byte head holds the kind, the time as two big-endian halves, and the length.
  std::vector<uint8_t> head{static_cast<uint8_t>(frame.bVideo ? 'v' : 'a')};
  PutU32(head, static_cast<uint32_t>(frame.uTime_us >> 32));
  PutU32(head, static_cast<uint32_t>(frame.uTime_us));
  PutU32(head, static_cast<uint32_t>(frame.codecBytes.size()));
  dump.write(reinterpret_cast<const char*>(head.data()), static_cast<std::streamsize>(head.size()));
  dump.write(reinterpret_cast<const char*>(frame.codecBytes.data()),
             static_cast<std::streamsize>(frame.codecBytes.size()));
  dump.flush();
}

}  // namespace

CDownloadStream::CDownloadStream(CRecordedFrames frames, const DownloadConfig& config, uint64_t uNow_ms,
                                 uint32_t uSeed, std::ofstream* pDump)
    : m_frames(std::move(frames)), m_config(config), m_pDump(pDump), m_random(uSeed) {
  (void)uNow_ms;
}

void CDownloadStream::OnAck(std::span<const uint32_t> sendSeqs, uint32_t dwMaxContinuousAck) {
  for (uint32_t dwSeq : sendSeqs) m_unacked.erase(dwSeq);
  // Removes everything up to and including the continuous mark: a mark of 5 removes sequences 0 to
  // 5 that are still held.
  if (dwMaxContinuousAck != kNoAck)
    m_unacked.erase(m_unacked.begin(), m_unacked.upper_bound(dwMaxContinuousAck));
}

// New sub-packets while the window has room.
void CDownloadStream::Refill() {
  while (!m_bExhausted && m_unacked.size() < m_config.uWindow) {
    std::optional<RecordedFrame> frame = m_frames.Next();
    if (!frame) {
      m_bExhausted = true;
      break;
    }
    // Each frame is dumped when it is first built, so resends never repeat a frame in the dump.
    if (m_pDump != nullptr) Dump(*m_pDump, *frame);
    m_unacked[m_dwNextSeq] = {BuildSubPacket(*frame, m_dwNextSeq), 0};
    ++m_dwNextSeq;
  }
}

std::vector<std::vector<uint8_t>> CDownloadStream::Pack(const std::vector<uint32_t>& seqs) {
  std::vector<std::vector<uint8_t>> datagrams;
  std::vector<uint8_t> current;
  for (uint32_t dwSeq : seqs) {
    const std::vector<uint8_t>& bytes = m_unacked[dwSeq].bytes;
    // A new datagram starts when the next sub-packet would go over the limit. The first sub-packet
    // of a datagram is never refused, so one larger than the limit travels alone.
    if (!current.empty() && current.size() + bytes.size() > m_config.uDatagramBytes)
      datagrams.push_back(std::exchange(current, {}));
    current.insert(current.end(), bytes.begin(), bytes.end());
    // Counts every send, resends included, and this count is what the silence threshold measures.
    ++m_uSubPackets;
  }
  if (!current.empty()) datagrams.push_back(std::move(current));
  return datagrams;
}

std::vector<std::vector<uint8_t>> CDownloadStream::TakeDue(uint64_t uNow_ms) {
  if (uNow_ms < m_uSilentUntil_ms) return {};
  // The silence happens only once. With uSilenceAfter 100 and uSilence_s 5, the first call after
  // 100 sends goes quiet for 5000 ms and sends nothing.
  if (!m_bSilenceDone && m_config.uSilence_s > 0 && m_uSubPackets >= m_config.uSilenceAfter) {
    m_bSilenceDone = true;
    m_uSilentUntil_ms = uNow_ms + uint64_t{m_config.uSilence_s} * 1000;
    LogVerbose("download goes silent for %u s", m_config.uSilence_s);
    return {};
  }
  Refill();
  // First sends, and sends again of what was not acknowledged in time.
  std::vector<uint32_t> seqs;
  for (auto& [dwSeq, sub] : m_unacked) {
    // A last-send time of 0 marks a sub-packet never sent. One sent at 1000 ms with a 300 ms
    // resend time is due again from 1300 ms.
    if (sub.uLastSend_ms != 0 && sub.uLastSend_ms + m_config.uResend_ms > uNow_ms) continue;
    sub.uLastSend_ms = uNow_ms;
    seqs.push_back(dwSeq);
  }
  std::vector<std::vector<uint8_t>> datagrams = Pack(seqs);
  ApplyFaults(datagrams);
  return datagrams;
}

void CDownloadStream::ApplyFaults(std::vector<std::vector<uint8_t>>& datagrams) {
  std::uniform_real_distribution<double> draw(0.0, 1.0);
  std::vector<std::vector<uint8_t>> out;
  // Nothing came after a held datagram: it goes now.
  if (datagrams.empty() && m_held) {
    out.push_back(*std::exchange(m_held, std::nullopt));
    datagrams = std::move(out);
    return;
  }
  for (auto& datagram : datagrams) {
    // Each datagram takes its draws in a fixed order (loss, duplicate, reorder), so the same seed
    // and input give the same faults; a lost datagram uses one draw.
    if (draw(m_random) < m_config.dLoss) continue;
    const bool bDuplicate = draw(m_random) < m_config.dDuplicate;
    if (!m_held && draw(m_random) < m_config.dReorder) {
      m_held = std::move(datagram);
      continue;
    }
    if (bDuplicate) out.push_back(datagram);
    out.push_back(std::move(datagram));
    // A held datagram goes out right after the next datagram that gets through.
    if (m_held) out.push_back(*std::exchange(m_held, std::nullopt));
  }
  datagrams = std::move(out);
}

std::optional<uint64_t> CDownloadStream::NextDue_ms(uint64_t uNow_ms) const {
  if (uNow_ms < m_uSilentUntil_ms) return m_uSilentUntil_ms;
  // Polls again soon so that an empty TakeDue can release the held datagram.
  if (m_held) return uNow_ms + 5;
  if (!m_bExhausted && m_unacked.size() < m_config.uWindow) return uNow_ms;
  std::optional<uint64_t> due;
  for (const auto& [dwSeq, sub] : m_unacked) {
    const uint64_t uAt = sub.uLastSend_ms + m_config.uResend_ms;
    if (!due || uAt < *due) due = uAt;
  }
  return due;
}

}  // namespace camsim
