#pragma once
// Health of each media stream (one sender in one stream role), read by the window and the CLI:
// frames delivered and lost by cause, sequence gaps, frame and bit rate over the last second,
// key-frame interval, and the decode errors and delay that a decode session reports. Fed by the
// media reassembly (drops) and the media engine (delivered frames); everything runs on the loop
// thread. Recording a frame allocates nothing once the stream has its record.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "media/MediaFrame.h"
#include "media/MediaSockets.h"
#include "net/MediaFilter.h"

struct StreamHealth {
  uint32_t dwSenderIp = 0;  // host order
  uint16_t usSenderPort = 0;
  StreamRole enRole = StreamRole::Unknown;
  uint64_t ulFramesDelivered = 0;
  // By MediaDrop cause; datagrams for the datagram-level causes.
  std::array<uint64_t, size_t(MediaDrop::Count)> ulFramesLost{};
  uint64_t ulSequenceGaps = 0;     // frames missing between delivered sequence numbers
  uint32_t uFrameRate = 0;         // frames delivered in the last second
  uint32_t uBitRate = 0;           // bits delivered in the last second
  uint32_t uKeyFrameInterval = 0;  // video frames from the previous key frame to the latest one
  uint64_t ulDecodeErrors = 0;
  uint32_t uDecodeDelay_ms = 0;  // last datagram to decoded picture, latest frame
  uint32_t uLastFrameTick = 0;   // last datagram of the latest delivered frame
};

class CStreamHealthTable final : public IMediaDropSink {
 public:
  static constexpr uint32_t kWindow_ms = 1000;
  static constexpr uint32_t kBucket_ms = 100;

  void OnFrameDelivered(uint32_t dwSenderIp, uint16_t usSenderPort, StreamRole enRole,
                        const MediaFrame& frame, uint32_t uFrameBytes, uint32_t uNow);
  void OnMediaDropped(uint32_t dwSenderIp, uint16_t usSenderPort, uint16_t usLocalPort, MediaDrop enCause,
                      uint32_t nFrames) override;
  // From a decode session.
  void OnDecodeError(uint32_t dwSenderIp, uint16_t usSenderPort, StreamRole enRole);
  void OnDecoded(uint32_t dwSenderIp, uint16_t usSenderPort, StreamRole enRole, uint32_t uDelay_ms);

  // Every stream's record, its rates taken over the second before uNow.
  std::vector<StreamHealth> Snapshot(uint32_t uNow) const;

 private:
  static constexpr size_t kBuckets = kWindow_ms / kBucket_ms;
  struct Entry {
    StreamHealth stHealth;
    // Frames and bytes per bucket of kBucket_ms; the bucket's number tells whether it is current.
    std::array<uint32_t, kBuckets> uBucketId{};
    std::array<uint32_t, kBuckets> uFrames{};
    std::array<uint64_t, kBuckets> ulBytes{};
    bool bHaveVideoSeq = false;
    bool bHaveAudioSeq = false;
    uint16_t usLastVideoSeq = 0;
    uint16_t usLastAudioSeq = 0;
    bool bSeenKeyFrame = false;
    uint32_t uFramesSinceKey = 0;
  };
  Entry& EntryOf(uint32_t dwSenderIp, uint16_t usSenderPort, StreamRole enRole);
  static void CountSequence(bool& bHave, uint16_t& usLast, uint16_t usSeq, uint64_t& ulGaps);

  std::vector<Entry> m_entries;
  size_t m_nLast = 0;  // the entry found last: consecutive frames mostly belong to one stream
};
