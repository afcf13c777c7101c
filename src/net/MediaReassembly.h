#pragma once
// Reassembly of the cameras' media frames from their segments. A media datagram is an 8-byte
// segment header (segment kind, 16-bit frame sequence, offset in units of 256 bytes) and up to 1280
// payload bytes. Each sender (address and port) gets a LINKITEM of 500 slots, one frame under
// assembly per slot; a receive drains the socket into the slots and hands back one complete frame,
// the longest-waiting one of the first sender in key order that has one.
//
// Memory stays bounded whatever the senders write: a sender holds at most kSenderBudgetBlocks
// payload blocks (two frames of the largest size, about 2 MB), a socket at most kSocketBudgetBlocks
// (8 MiB: 64 MiB for the media engine's eight sockets on one interface) and kMaxSenders senders.
// Over a budget, incomplete frames whose latest segment is oldest go first and the sender heard from
// least recently gives way to a new one; frames waiting for delivery go last. So a flood of frames
// that never complete cannot displace the frames a camera is sending now. PurgeIdle, run on a timer,
// drops frames idle for kPurgeAfter_ms, forgets senders that hold nothing and were idle for
// kForgetSenderAfter_ms, and gives unused pool chunks back.
#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <vector>

#include "net/MediaFilter.h"
#include "net/SegmentPool.h"

// Frames dropped per cause while one datagram or one delivery was handled.
using MediaDropTally = std::array<uint32_t, size_t(MediaDrop::Count)>;

struct LINKITEM;
// A busy slot in the socket's age order: the frame whose latest segment is oldest first.
struct SlotAge {
  LINKITEM* pItem;
  int nSlot;
};
using SlotAgeList = std::list<SlotAge>;

// One frame under assembly. Free when it holds no segment.
struct LinkSlot {
  struct Segment {
    uint32_t uOffset;  // byte offset in the frame
    uint8_t* pBlock;   // a block of the socket's pool
    uint32_t uLength;  // payload bytes in the block
  };
  uint32_t uSequence = 0;
  uint32_t uTick = 0;             // tick of the latest segment filed
  std::vector<Segment> segments;  // ordered by offset; keeps its capacity until PurgeIdle
  uint32_t uFinalLength = 0;      // bytes of the final segment, 0 until it arrived
  uint32_t uFinalOffset = 0;      // where the final segment sits
  bool bAligned = true;           // every offset a multiple of 1280, every non-final segment full
  bool bComplete = false;         // gap-free with its final segment: waits for delivery
  SlotAgeList::iterator agePos;   // valid while busy

  bool IsFree() const { return segments.empty(); }
};

// The frames under assembly of one sender on one socket.
struct LINKITEM {
  static constexpr int kSlotCount = 500;
  static constexpr uint32_t kPurgeAfter_ms = 3000;

  LINKITEM(uint64_t ulSenderKey, SegmentPool& pool, SlotAgeList& ages)
      : ulKey(ulSenderKey), pPool(&pool), pAges(&ages) {}

  // A slot for a new frame: the lowest free one, else the highest one purged for being idle,
  // else the one holding the oldest sequence within 4094 before it; -1 when none.
  int AllocIndex(uint32_t usSequence, uint32_t uNow, MediaDropTally& tally);
  // The lowest busy slot assembling the sequence, else AllocIndex.
  int FindIndex(uint32_t usSequence, uint32_t uNow, MediaDropTally& tally);
  // Length of the slot's frame when it is complete and has no gap, else 0.
  uint32_t GetFrameLength(int nSlot) const;
  // The complete frame whose last segment is oldest; complete frames above nMaxLength are emptied.
  int FindReadyIndex(uint32_t nMaxLength, MediaDropTally& tally);
  // Copies the slot's frame (its length from GetFrameLength) to pOut.
  void CopyFrame(int nSlot, uint8_t* pOut, uint32_t nLength) const;
  void ReleaseSlot(int nSlot);
  // Empties every slot unless that was done since the last insertion; returns the frames emptied.
  uint32_t ReleaseAll();
  // Files the segment's block at the offset; false (block returned to the pool) for a repeat.
  bool FileSegment(int nSlot, uint32_t uOffset, uint8_t* pBlock, uint32_t uLength);
  // The slot just got a segment at uNow: it moves to the young end of the age order.
  void Touch(int nSlot, uint32_t uNow);
  // The busy slot other than nKeep whose latest segment is oldest; -1 when none.
  int OldestSlotExcept(int nKeep) const;

  std::array<LinkSlot, kSlotCount> frameSlots;  // not "slots": Qt defines that word
  uint64_t ulKey;
  SegmentPool* pPool;
  SlotAgeList* pAges;
  bool bCleared = true;
  int nUsedEnd = 0;           // one past the highest busy slot
  size_t nBlocks = 0;         // pool blocks held by the slots
  int nComplete = 0;          // slots whose frame waits for delivery
  uint32_t uLastTick = 0;     // tick of the latest datagram filed
  uint64_t ulLastSerial = 0;  // the socket's count of datagrams filed, at the latest one of this sender
};

class CMediaReassembly {
 public:
  static constexpr int kWorkBufferSize = 2000;
  static constexpr int kHeaderSize = 8;
  static constexpr uint32_t kMaxSegmentPayload = 1280;
  static constexpr uint32_t kMaxFrameLength = 1024000;
  // A frame of more segments than this exceeds kMaxFrameLength.
  static constexpr size_t kMaxSegmentsPerFrame = kMaxFrameLength / kMaxSegmentPayload + 1;
  // Bounds one drain; what is left is read by the next call.
  static constexpr int kMaxDrainDatagrams = 4096;
  static constexpr size_t kSenderBudgetBlocks = 2 * kMaxSegmentsPerFrame;
  static constexpr size_t kSocketBudgetBlocks = 8 * 1024 * 1024 / SegmentPool::kBlockSize;
  static constexpr size_t kMaxSenders = 64;
  static constexpr uint32_t kForgetSenderAfter_ms = 10000;
  // How often PurgeIdle should run.
  static constexpr uint32_t kPurgeInterval_ms = 1000;

  // Reads one datagram (at most nSize bytes) with its sender; <= 0 when none is waiting.
  using DatagramReader = std::function<int(uint8_t* pBuffer, int nSize, uint32_t* pdwIp, uint16_t* pusPort)>;

  CMediaReassembly();
  ~CMediaReassembly();
  CMediaReassembly(const CMediaReassembly&) = delete;
  CMediaReassembly& operator=(const CMediaReassembly&) = delete;

  void SetHooks(MediaSocketHooks* pHooks, uint16_t usLocalPort);

  // The receive operation of a media socket: drains the reader into the slots, then copies one
  // complete frame to pBuffer and returns its length with its sender; 0 when none is ready or the
  // datagram was refused.
  int Receive(const DatagramReader& read, uint32_t uNow, uint8_t* pBuffer, int nSize, uint32_t* pdwIp,
              uint16_t* pusPort);
  // Files one datagram of at least 9 bytes.
  void Insert(const uint8_t* pDatagram, int nLength, uint32_t dwIp, uint16_t usPort, uint32_t uNow);
  // One complete, accepted frame into pBuffer (see Receive); 0 when there is none.
  int Deliver(uint8_t* pBuffer, int nSize, uint32_t* pdwIp, uint16_t* pusPort);
  // Drops frames idle for more than kPurgeAfter_ms, forgets senders that hold nothing and were idle
  // for kForgetSenderAfter_ms, and returns the pool's unused chunks.
  void PurgeIdle(uint32_t uNow);

  // Tick of the last datagram of the frame delivered last.
  uint32_t LastFrameTick() const { return m_uLastFrameTick; }
  const SegmentPool& Pool() const { return m_pool; }
  size_t SenderCount() const { return m_items.size(); }
  bool IsMediaDropped() const { return m_bMediaDropped; }

 private:
  LINKITEM& ItemOf(uint64_t ulKey);
  void ForgetLeastRecentSender();
  // Frees room for one more block for the sender, whose slot nKeep is being filled. Frames waiting
  // for delivery go last.
  void KeepInBudget(LINKITEM& item, int nKeep);
  void Report(uint64_t ulKey, MediaDrop enCause, uint32_t nCount) const;
  void Report(uint64_t ulKey, const MediaDropTally& tally) const;
  bool IsNeedMediaData() const;
  bool IsValidMediaData(const uint8_t* pFrame, int nLength) const;
  void DropAllForUnneededMedia();

  SegmentPool m_pool;
  SlotAgeList m_ages;
  // Sender key ((address << 16) | port) -> its frames.
  std::map<uint64_t, std::unique_ptr<LINKITEM>> m_items;
  std::unique_ptr<uint8_t[]> m_pWork;
  MediaSocketHooks* m_pHooks = nullptr;
  uint16_t m_usLocalPort = 0;
  // Set once this socket's tables were emptied because no media is wanted; cleared when media is
  // wanted again.
  bool m_bMediaDropped = false;
  uint32_t m_uLastFrameTick = 0;
  uint64_t m_ulSerial = 0;
};
