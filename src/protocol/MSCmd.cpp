/*
 * Carries the record-query packets over a small reliable layer and routes the answers to their
 * handlers. Send queues each request per camera under a rising transfer sequence, and Pump sends
 * the head of each queue once it is due. SendHead sends it in a 0x59 envelope and drops it after
 * MAX_SENDS sends. A matching 0xD9 acknowledgement pops the head and pumps the next request.
 * Incoming reliable packets are acknowledged, repeats are filtered, and Dispatch checks the magic
 * and calls the handler for the answer code; resends happen only when Pump runs again.
 */
#include "protocol/MSCmd.h"

#include <algorithm>

#include "log/DebugLog.h"
#include "net/Packet.h"
#include "protocol/CommandHeader.h"
#include "protocol/EngCmd.h"
#include "protocol/MSCmdPacket.h"

namespace {
// Envelopes through the online engine: the request header addressed to the camera id.
class COnlineEnvelopeSender final : public IEnvelopeSender {
 public:
  // Holds only a reference, so the CEngCmd must outlive this sender.
  explicit COnlineEnvelopeSender(CEngCmd& engCmd) : m_engCmd(engCmd) {}
  void SendEnvelope(uint8_t byCode, const uint8_t* pBody, size_t nLength, uint32_t dwDVIPID) override {
    uint8_t byDatagram[COMMAND_BUFFER_SIZE];
    // The envelope header carries the local IP and the camera id, and the datagram is built in a
    // stack buffer of COMMAND_BUFFER_SIZE bytes.
    const size_t nTotal =
        BuildCommand(byDatagram, sizeof byDatagram, byCode, m_engCmd.LocalIp(), dwDVIPID, pBody, nLength);
    m_engCmd.SendToDevice(byDatagram, nTotal, dwDVIPID);
  }

 private:
  CEngCmd& m_engCmd;
};
}  // namespace

// Dispatch searches this table by answer code, and codes not listed are counted as UnknownCommand.
const CMSCmd::HandlerEntry CMSCmd::s_handlers[] = {
    {MS_REC_DATE_ANSWER, &CMSCmd::OnGetRecDateResponse},
    {MS_REC_HOUR_ANSWER, &CMSCmd::OnGetRecHourResponse},
    {MS_REC_MINUTE_ANSWER, &CMSCmd::OnGetRecMinuteResponse},
    {MS_RECORD_FINISH, &CMSCmd::OnRecordFinish},
    {MS_REC_TIME_ANSWER, &CMSCmd::OnGetRecTimeResponse},
};

// m_pOwnedSender is declared before m_sender, so it is built first and m_sender can bind to the
// object it owns.
CMSCmd::CMSCmd(CEventLoop& loop, CEngCmd& engCmd)
    : CEngBase(loop, "CMSCmd"),
      m_loop(loop),
      m_pOwnedSender(std::make_unique<COnlineEnvelopeSender>(engCmd)),
      m_sender(*m_pOwnedSender) {}

// The caller's sender must outlive the engine, and m_pOwnedSender stays empty.
CMSCmd::CMSCmd(CEventLoop& loop, IEnvelopeSender& sender)
    : CEngBase(loop, "CMSCmd"), m_loop(loop), m_sender(sender) {}

CMSCmd::~CMSCmd() = default;

// Creates the camera's transfer on first use, with sequences starting at 1. The packet is copied
// into the queue, so the caller's buffer may go away after the call. When the queue was empty the
// new head is sent by the Pump below; otherwise it waits behind the current head.
void CMSCmd::Send(uint32_t dwDVIPID, const uint8_t* pPacket, size_t nLength) {
  auto [it, bCreated] = m_transfers.try_emplace(dwDVIPID);
  CameraTransfer& transfer = it->second;
  // SendHead receives only the transfer, so the camera id is stored in it.
  if (bCreated) transfer.dwDVIPID = dwDVIPID;
  PendingRequest request;
  request.dwTransferSeq = transfer.nextSendSeq++;
  request.packet.assign(pPacket, pPacket + nLength);
  transfer.queue.push_back(std::move(request));
  Pump();
}

void CMSCmd::Pump() {
  const uint32_t dwNow = m_loop.GetTickCount();
  for (auto& [dwDVIPID, transfer] : m_transfers) {
    if (transfer.queue.empty()) continue;
    // A first send counts from tick 0; resends use differences, which stay right across the
    // counter's wrap.
    const PendingRequest& head = transfer.queue.front();
    // For example, a last send at tick 1000 with now at 1700 gives 700 and waits, while now at
    // 1801 gives 801 and sends. Across the wrap, a last send at 0xFFFFFF00 with now at 0x100 gives
    // 0x200.
    const uint32_t dwSince = head.nSendCount == 0 ? dwNow : dwNow - head.dwLastSendTime;
    if (dwSince <= RESEND_INTERVAL_MS) continue;
    SendHead(transfer, dwNow);
  }
}

// The envelope body is the u32 transfer sequence followed by the stored packet, written into a
// buffer of MS_PACKET_BUFFER bytes.
void CMSCmd::SendHead(CameraTransfer& transfer, uint32_t dwNow) {
  PendingRequest& head = transfer.queue.front();
  uint8_t byBody[MS_PACKET_BUFFER];
  CPacket body(byBody, sizeof byBody);
  body.WriteU32(head.dwTransferSeq);
  body.WriteBytes(head.packet.data(), head.packet.size());
  m_sender.SendEnvelope(MS_ENVELOPE_RELIABLE, byBody, body.Position(), transfer.dwDVIPID);
  // The request is dropped right after its fourth send without waiting for an ack. A late ack for
  // it then no longer matches the new head and is ignored, and the next request goes out on the
  // next Pump.
  if (++head.nSendCount >= MAX_SENDS) {
    VLOG(4, "CMSCmd::Pump: id:%u request %u dropped after %d sends", transfer.dwDVIPID, head.dwTransferSeq,
         head.nSendCount);
    transfer.queue.pop_front();
  } else {
    head.dwLastSendTime = dwNow;
  }
}

// Gives 0 for a camera that was never sent to.
size_t CMSCmd::PendingCount(uint32_t dwDVIPID) const {
  auto it = m_transfers.find(dwDVIPID);
  return it == m_transfers.end() ? 0 : it->second.queue.size();
}

// Only CParserException is caught and counted here; other exception types go on to the caller.
void CMSCmd::OnEnvelope(const DatagramContext& ctx, uint8_t byCode) {
  try {
    switch (byCode) {
      case MS_ENVELOPE_RELIABLE:
        OnReliablePacket(ctx.pBody, ctx.nBodyLength, ctx.dwDVIPID);
        break;
      case MS_ENVELOPE_ACK:
        OnTransferAck(ctx.pBody, ctx.nBodyLength, ctx.dwDVIPID);
        break;
      case MS_ENVELOPE_ANSWER:
        Dispatch(ctx.pBody, ctx.nBodyLength, ctx.dwDVIPID);
        break;
      default:
        break;
    }
  } catch (const CParserException&) {
    VLOG(3, "CMSCmd::OnEnvelope: id:%u, an envelope of %zu bytes is too short, dropped", ctx.dwDVIPID,
         ctx.nBodyLength);
    CountMalformed(MalformedReason::Short);
  }
}

void CMSCmd::OnTransferAck(const uint8_t* pBody, size_t nLength, uint32_t dwDVIPID) {
  CPacket body(pBody, nLength);
  // An ack whose body is shorter than 4 bytes throws here before any queue is touched.
  const uint32_t dwSeq = body.ReadU32();
  auto it = m_transfers.find(dwDVIPID);
  if (it == m_transfers.end() || it->second.queue.empty()) return;
  // Only an ack for the request in flight removes it; stale or repeated acks change nothing,
  // though Pump still runs.
  if (it->second.queue.front().dwTransferSeq == dwSeq) it->second.queue.pop_front();
  Pump();
}

// The ack goes out first, even for a repeat or an unknown camera, so a camera whose previous ack
// was lost receives another.
void CMSCmd::OnReliablePacket(const uint8_t* pBody, size_t nLength, uint32_t dwDVIPID) {
  CPacket body(pBody, nLength);
  const uint32_t dwSeq = body.ReadU32();
  uint8_t byAck[4];
  CPacket ack(byAck, sizeof byAck);
  ack.WriteU32(dwSeq);
  m_sender.SendEnvelope(MS_ENVELOPE_ACK, byAck, sizeof byAck, dwDVIPID);

  auto it = m_transfers.find(dwDVIPID);
  // A camera that was never sent to has no transfer entry, so its packet is acknowledged but not
  // handled.
  if (it == m_transfers.end()) return;
  // Only the last sequence is remembered: the series 5, 6, 5 handles the second 5 again.
  // lastRecvSeq starts at NO_SEQUENCE, so the first packet always passes unless it carries
  // 0xFFFFFFFF.
  if (dwSeq == it->second.lastRecvSeq) return;  // a repeat: acknowledged again, handled once
  it->second.lastRecvSeq = dwSeq;
  Dispatch(pBody + body.Position(), body.Remaining(), dwDVIPID);
}

// Reads the 16-byte header, checks the magic, finds the handler by code and gives it a packet over
// the rest, along with the camera id and the answer's record-protocol version. A handler that
// reads past its body throws into the catch below.
void CMSCmd::Dispatch(const uint8_t* pPacket, size_t nLength, uint32_t dwDVIPID) {
  CPacket packet(pPacket, nLength);
  try {
    const MSAnswerHeader header = ReadMSAnswerHeader(packet);
    if (header.byMagic != MS_MAGIC) {
      CountMalformed(MalformedReason::Envelope);
      return;
    }
    const auto* pEntry =
        std::find_if(std::begin(s_handlers), std::end(s_handlers),
                     [&](const HandlerEntry& entry) { return entry.byCode == header.byCode; });
    if (pEntry == std::end(s_handlers)) {
      CountMalformed(MalformedReason::UnknownCommand);
      return;
    }
    CPacket body(pPacket + packet.Position(), packet.Remaining());
    (this->*pEntry->pHandler)({body, dwDVIPID, header.usMsVersion});
  } catch (const CParserException&) {
    DisabledTrace("Receive command: size of packet is too small");
    VLOG(3, "CMSCmd::Dispatch: id:%u, a packet of %zu bytes is too short, dropped", dwDVIPID, nLength);
    CountMalformed(MalformedReason::Short);
  }
}
