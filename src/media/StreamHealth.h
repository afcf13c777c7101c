#pragma once
// Health of each media stream (one sender in one stream role), read by the window and the CLI:
// frames delivered and lost by cause, sequence gaps, frame and bit rate over the last second,
// key-frame interval, and the decode errors and delay that a decode session reports. Fed by the
// media reassembly (drops) and the media engine (delivered frames); everything runs on the loop
// thread. Recording a frame allocates nothing once the stream has its record.
//
// The table holds at most kMaxStreams records, found by hashing; a new stream beyond that takes
// the place of the one heard from least recently. A datagram too short to be a segment gets no
// record of its own: it is counted on its sender's record when there is one, else in a total.
#include <array>
#include <cstddef>
#include <cstdint>
#include <unordered_map>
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
  static constexpr size_t kMaxStreams = 256;

  void OnFrameDelivered(uint32_t dwSenderIp, uint16_t usSenderPort, StreamRole enRole,
                        const MediaFrame& frame, uint32_t uFrameBytes, uint32_t uNow);
  void OnMediaDropped(uint32_t dwSenderIp, uint16_t usSenderPort, uint16_t usLocalPort, MediaDrop enCause,
                      uint32_t nFrames) override;
  // From a decode session.
  void OnDecodeError(uint32_t dwSenderIp, uint16_t usSenderPort, StreamRole enRole);
  void OnDecoded(uint32_t dwSenderIp, uint16_t usSenderPort, StreamRole enRole, uint32_t uDelay_ms);

  // Every stream's record, its rates taken over the second before uNow.
  std::vector<StreamHealth> Snapshot(uint32_t uNow) const;
  size_t StreamCount() const { return m_entries.size(); }
  // Short datagrams of senders that have no record.
  uint64_t UnattributedShortDatagrams() const { return m_ulUnattributedShort; }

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
    uint64_t ulLastUse = 0;  // m_ulUses when the record was last touched
  };
  static uint64_t KeyOf(uint32_t dwSenderIp, uint16_t usSenderPort, StreamRole enRole) {
    return uint64_t(dwSenderIp) << 24 | uint64_t(usSenderPort) << 8 | uint64_t(enRole);
  }
  // The stream's record, made when there is none.
  Entry& EntryOf(uint32_t dwSenderIp, uint16_t usSenderPort, StreamRole enRole);
  // The record of the key, marked as used; nullptr when there is none.
  Entry* FindEntry(uint64_t ulKey);
  void ForgetLeastRecent();
  static void CountSequence(bool& bHave, uint16_t& usLast, uint16_t usSeq, uint64_t& ulGaps);

  std::vector<Entry> m_entries;
  std::unordered_map<uint64_t, size_t> m_index;  // stream key -> its record in m_entries
  uint64_t m_ulUses = 0;
  uint64_t m_ulUnattributedShort = 0;
};
