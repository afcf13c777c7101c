// The record-query engine's answers as the online engine hands them in, with a request pending.
// Flags of a datagram: the envelope code (reliable packet, acknowledgement or plain answer) by
// its value modulo 3; bit 7 lets 1 s pass and runs the resend pump first.
#include <cstdint>

#include "FuzzInput.h"
#include "net/ParserException.h"
#include "platform/VirtualEventLoop.h"
#include "protocol/MSCmd.h"
#include "protocol/MSCmdPacket.h"

namespace {
class CDiscardSender final : public IEnvelopeSender {
 public:
  void SendEnvelope(uint8_t, const uint8_t*, size_t, uint32_t) override {}
};

constexpr uint32_t CAMERA_ID = 0x44332211;
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  fuzz::FormatLogLinesOnly();
  CVirtualEventLoop loop;
  CDiscardSender sender;
  CMSCmd engine(loop, sender);
  engine.SendGetRecDate(CAMERA_ID);
  engine.SendGetRecHour(CAMERA_ID, 20240102);
  const uint8_t byCodes[] = {MS_ENVELOPE_RELIABLE, MS_ENVELOPE_ACK, MS_ENVELOPE_ANSWER};
  fuzz::ForEachDatagram(pData, nSize, [&](uint8_t byFlags, std::span<const uint8_t> body) {
    if (byFlags & 0x80) {
      loop.Advance(1000);
      engine.Pump();
    }
    DatagramContext ctx;
    ctx.pBody = body.data();
    ctx.nBodyLength = body.size();
    ctx.dwDVIPID = CAMERA_ID;
    ctx.byCode = byCodes[(byFlags & 0x7F) % 3];
    try {
      engine.OnEnvelope(ctx, ctx.byCode);
    } catch (const CParserException&) {  // caught by the online engine for the whole datagram
    }
  });
  return 0;
}
