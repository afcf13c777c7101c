// The record-query side of a simulated camera: requests and acknowledgements inside the online
// envelope (codes 0x59 and 0xD9) and the answers the camera sends on its own.
#include <chrono>

#include "SimCamera.h"

namespace camsim {
namespace {

uint64_t SteadyNowMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace

// The immediate answer is the acknowledgement; the record answer follows from TakeDue.
std::optional<std::vector<uint8_t>> CSimCamera::AnswerRecordRequest(const Context& context) {
  RecordClientRoute route{context.header,
                          context.request.bMulticast,
                          context.request.dwSourceAddress,
                          context.request.usSourcePort,
                          {context.header.dwSource, context.target}};
  uint64_t uNow_ms = SteadyNowMs();
  auto ack = m_records.OnReliable(context.body, route, uNow_ms);
  for (const PlaybackOrder& order : m_records.TakePlaybackOrders())
    m_media.OnPlayback(order.request, order.route.peer, order.route.dwSourceAddress, uNow_ms);
  return ack;
}

std::optional<std::vector<uint8_t>> CSimCamera::TakeRecordAck(const Context& context) {
  m_records.OnAck(context.body, {context.header.dwSource, context.target});
  return std::nullopt;
}

// The record-data acknowledgement of a download: never answered.
std::optional<std::vector<uint8_t>> CSimCamera::TakeDownloadAck(const Context& context) {
  CWireReader& packet = context.body;
  const uint8_t byMagic = packet.ReadU8();
  const uint8_t byCode = packet.ReadU8();
  packet.ReadBytes(kRecordHeaderSize - 2);
  if (byMagic != kRecordMagic || byCode != kRecordDataAck) return std::nullopt;
  const uint32_t uCount = packet.ReadU32();
  std::vector<uint32_t> seqs;
  for (uint32_t i = 0; i < uCount; ++i) seqs.push_back(packet.ReadU32());
  m_media.OnDownloadAck(seqs, packet.ReadU32());
  return std::nullopt;
}

std::vector<OutgoingDatagram> CSimCamera::TakeDue(uint64_t uNow_ms) {
  std::vector<OutgoingDatagram> datagrams;
  for (const RecordPeer& peer : m_media.TakeFinishedPlaybacks()) m_records.QueueFinished(peer);
  for (const DueRecordAnswer& due : m_records.TakeDue(uNow_ms)) {
    ReceivedRequest request{{}, due.route.bMulticast, due.route.dwSourceAddress, due.route.usSourcePort};
    datagrams.push_back(Seal(kCodeRecordReliable, due.body, due.route.header, request, &due.route.peer.id));
  }
  return datagrams;
}

}  // namespace camsim
