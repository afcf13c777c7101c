/*
 * Keeps one Client per RecordPeer: OnReliable creates it, acknowledges each numbered request and
 * queues the answer of a new one, while OnAck and QueueFinished touch only clients that already
 * exist. TakeDue sends each queue head and repeats it on a timer; a matching OnAck pops it, which
 * lets the next answer go. Playback requests collect in m_orders until TakePlaybackOrders takes
 * them.
 */
#include "SimRecords.h"

#include "SimLog.h"

namespace camsim {
CSimRecords::CSimRecords(const CameraConfig& config)
    : m_szLabel(config.szLabel), m_side{config.recordings, config.usMsVersion} {}

std::vector<uint8_t> CSimRecords::OnReliable(CWireReader& body, const RecordClientRoute& route,
                                             uint64_t uNow_ms) {
  uint32_t dwSeq = body.ReadU32();
  CWireWriter ack;
  ack.WriteU32(dwSeq);

  Client& client = m_clients[route.peer];
  client.route = route;
  // lastRecvSeq starts empty, so a first request is never a repeat. Seq 7 at 1000 ms and seq 7
  // again at 3000 ms is a repeat; seq 7 again at 7000 ms counts as new.
  bool bRepeat = client.lastRecvSeq == dwSeq && uNow_ms - client.uLastRecv_ms < kRepeatWindow_ms;
  client.lastRecvSeq = dwSeq;
  client.uLastRecv_ms = uNow_ms;
  if (bRepeat) {
    LogVerbose("%s: record request %u repeated: acknowledged again", m_szLabel.c_str(), dwSeq);
    return std::move(ack.Data());
  }
  auto request = body.ReadBytes(body.Remaining());
  if (auto order = ReadPlaybackRequest(request)) m_orders.push_back({*order, route});
  auto packet = AnswerRecordQuery(request, m_side, route.peer.id, m_szLabel.c_str());
  if (packet) client.queue.push_back({client.dwNextSendSeq++, std::move(*packet), 0, 0});
  return std::move(ack.Data());
}

void CSimRecords::OnAck(CWireReader& body, const RecordPeer& peer) {
  uint32_t dwSeq = body.ReadU32();
  auto it = m_clients.find(peer);
  // Only the number of the head counts; late or stray acknowledgements leave the queue as it is.
  if (it == m_clients.end() || it->second.queue.empty() || it->second.queue.front().dwSeq != dwSeq) {
    LogVerbose("%s: record acknowledgement %u matches no answer in flight", m_szLabel.c_str(), dwSeq);
    return;
  }
  it->second.queue.pop_front();
}

void CSimRecords::QueueFinished(const RecordPeer& peer) {
  auto it = m_clients.find(peer);
  if (it == m_clients.end()) return;
  Client& client = it->second;
  client.queue.push_back({client.dwNextSendSeq++, RecordFinishedPacket(m_side.usMsVersion), 0, 0});
  LogVerbose("%s: record stream finished, told the client", m_szLabel.c_str());
}

std::vector<DueRecordAnswer> CSimRecords::TakeDue(uint64_t uNow_ms) {
  std::vector<DueRecordAnswer> due;
  for (auto& [peer, client] : m_clients) {
    if (client.queue.empty()) continue;
    PendingAnswer& head = client.queue.front();
    // An unsent head goes out at once; a sent one waits until kResend_ms after its last send.
    if (head.nSends > 0 && uNow_ms - head.uLastSend_ms < kResend_ms) continue;
    CWireWriter body;
    body.WriteU32(head.dwSeq);
    body.WriteBytes(head.packet);
    due.push_back({std::move(body.Data()), client.route});
    head.uLastSend_ms = uNow_ms;
    // The last send still goes out in this call; the head is then dropped unacknowledged, so later
    // answers are not stuck behind it.
    if (++head.nSends >= kMaxSends) {
      LogVerbose("%s: record answer %u given up after %d sends", m_szLabel.c_str(), head.dwSeq, head.nSends);
      client.queue.pop_front();
    }
  }
  return due;
}

}  // namespace camsim
