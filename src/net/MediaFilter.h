#pragma once
// What the media reassembly asks of the media engine: whether media is wanted at all and whether a
// complete frame may be delivered, plus where it reports the frames it had to drop. One set of
// hooks is shared by every media socket of a socket manager.
#include <cstddef>
#include <cstdint>

class IMediaFilter {
 public:
  virtual bool IsNeedMediaData() const = 0;
  virtual bool IsValidMediaData(const uint8_t* pFrame, int nLength) const = 0;

 protected:
  ~IMediaFilter() = default;
};

// Why datagrams or frames of a media sender were dropped before delivery.
enum class MediaDrop : uint8_t {
  ShortDatagram,    // fewer than 9 bytes
  OversizeSegment,  // payload above 1280 bytes
  NoSlot,           // every slot busy and none could be freed
  Purged,           // incomplete and idle for more than 3000 ms
  DiscardedOldest,  // displaced by a newer frame
  OversizeFrame,    // complete but above 1,024,000 bytes, or more segments than such a frame has
  RefusedByFilter,  // refused by IsValidMediaData, with every frame of its sender then held
  OverBudget,       // incomplete, displaced to keep the sender or the socket in its memory budget
  Count
};

class IMediaDropSink {
 public:
  // nFrames frames (datagrams for ShortDatagram, OversizeSegment and NoSlot) of the sender
  // (host order) arriving on the local port were dropped.
  virtual void OnMediaDropped(uint32_t dwSenderIp, uint16_t usSenderPort, uint16_t usLocalPort,
                              MediaDrop enCause, uint32_t nFrames) = 0;

 protected:
  ~IMediaDropSink() = default;
};

struct MediaSocketHooks {
  IMediaFilter* pFilter = nullptr;  // none: every frame is wanted and valid
  IMediaDropSink* pDrops = nullptr;
};
