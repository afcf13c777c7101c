// The online engine's receive entry on both channels, with the record-query envelopes routed to
// the record-query engine as the application wires them. Flags of a datagram: bit 0 the encrypted
// channel (the plain bytes of the input are enciphered first, so the mutations reach the answer
// handlers; raw cipher text is the cipher target's), bit 1 a multicast group.
#include <cstdint>

#include "FuzzInput.h"
#include "net/SocketManager.h"
#include "platform/VirtualEventLoop.h"
#include "protocol/EngCmd.h"
#include "protocol/MSCmd.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  fuzz::FormatLogLinesOnly();
  CVirtualEventLoop loop;
  CSocketManager sockets(loop);  // no socket is opened: the engine is not initialised
  CEngCmd engine(loop, sockets, false);
  CMSCmd records(loop, engine);
  engine.SetRecordEnvelopeSink(
      [&records](const DatagramContext& ctx) { records.OnEnvelope(ctx, ctx.byCode); });
  fuzz::ForEachDatagram(pData, nSize, [&](uint8_t byFlags, std::span<const uint8_t> datagram) {
    fuzz::DispatchOnline(engine, byFlags, datagram);
  });
  loop.RunPending();
  return 0;
}
