/*
 * Reassembles media frames from datagrams that each carry an 8-byte header (segment kind,
 * sequence, offset in 256-byte units) followed by up to kMaxSegmentPayload bytes. Receive drains
 * the reader, and Insert files each payload as a pool block in a LINKITEM kept per sender key,
 * which is the address shifted left 16 bits and or'ed with the port. Deliver copies out the first
 * complete frame it finds, then asks the filter to accept it. All senders share the block pool,
 * the m_ages list (busy slots ordered by last touch) and a serial ranking senders by recency;
 * these drive budget trimming, idle purging and sender eviction.
 */
#include "net/MediaReassembly.h"

#include <algorithm>
#include <cstring>

#include "log/DebugLog.h"
#include "net/Packet.h"

namespace {
// In a gap-free frame every offset is a multiple of this payload size.
constexpr uint32_t kSegmentBytes = CMediaReassembly::kMaxSegmentPayload;

void Count(MediaDropTally& tally, MediaDrop enCause, uint32_t n = 1) { tally[size_t(enCause)] += n; }
}  // namespace

// ---- LINKITEM ----

void LINKITEM::Touch(int nSlot, uint32_t uNow) {
  // Moving the slot's age entry to the back keeps the shared age list ordered from least to most
  // recently touched, which PurgeIdle and KeepInBudget rely on.
  LinkSlot& slot = frameSlots[size_t(nSlot)];
  slot.uTick = uNow;
  uLastTick = uNow;
  pAges->splice(pAges->end(), *pAges, slot.agePos);
}

int LINKITEM::OldestSlotExcept(int nKeep) const {
  int nOldest = -1;
  for (int i = 0; i < nUsedEnd; ++i) {
    if (i == nKeep || frameSlots[size_t(i)].IsFree()) continue;
    // Ticks are compared by signed difference so the counter's wrap keeps the order: 0x00000010
    // counts as newer than 0xFFFFFFF0.
    if (nOldest < 0 || int32_t(frameSlots[size_t(i)].uTick - frameSlots[size_t(nOldest)].uTick) < 0)
      nOldest = i;
  }
  return nOldest;
}

void LINKITEM::ReleaseSlot(int nSlot) {
  LinkSlot& slot = frameSlots[size_t(nSlot)];
  // An already free slot returns early, so releasing twice changes no counts.
  if (slot.IsFree()) return;
  // Blocks go back to the shared pool, so the socket-wide budget sees them freed at once.
  for (const LinkSlot::Segment& segment : slot.segments) pPool->ReleaseSpace(segment.pBlock);
  nBlocks -= slot.segments.size();
  if (slot.bComplete) --nComplete;
  slot.bComplete = false;
  pAges->erase(slot.agePos);
  slot.segments.clear();
  slot.uSequence = 0;
  slot.uTick = 0;
  slot.uFinalLength = 0;
  slot.uFinalOffset = 0;
  // A fresh frame starts aligned. Afterwards nUsedEnd shrinks past trailing free slots, so scans
  // stop at the last busy one.
  slot.bAligned = true;
  while (nUsedEnd > 0 && frameSlots[size_t(nUsedEnd - 1)].IsFree()) --nUsedEnd;
}

uint32_t LINKITEM::ReleaseAll() {
  // bCleared makes a repeated ReleaseAll return 0 until Insert files new data, so the same frames
  // are never counted twice.
  if (bCleared) return 0;
  uint32_t nFrames = 0;
  for (int i = 0; i < nUsedEnd; ++i) {
    if (frameSlots[size_t(i)].IsFree()) continue;
    ++nFrames;
    ReleaseSlot(i);
  }
  bCleared = true;
  return nFrames;
}

// Tries in order: any free slot; otherwise release every slot idle for more than kPurgeAfter_ms
// and reuse the last one released; otherwise discard the slot holding the oldest sequence.
int LINKITEM::AllocIndex(uint32_t usSequence, uint32_t uNow, MediaDropTally& tally) {
  for (int i = 0; i < kSlotCount; ++i)
    if (frameSlots[size_t(i)].IsFree()) return i;

  int nPurged = -1;
  for (int i = 0; i < kSlotCount; ++i) {
    LinkSlot& slot = frameSlots[size_t(i)];
    // Unsigned subtraction keeps the idle time right across the tick counter's wrap.
    const uint32_t uIdle = uNow - slot.uTick;
    if (uIdle <= kPurgeAfter_ms) continue;
    DisabledTrace("Assemble error:time escape %d seconds, throw %d packets, Sequence=%d", uIdle / 1000,
                  int(slot.segments.size()), slot.uSequence);
    ReleaseSlot(i);
    Count(tally, MediaDrop::Purged);
    nPurged = i;
  }
  if (nPurged >= 0) return nPurged;

  // The oldest sequence within 4094 before the new one, also across the 16-bit wrap.
  int32_t nCandidate = int32_t(usSequence);
  int nOldest = -1;
  for (int i = 0; i < kSlotCount; ++i) {
    const int32_t nHeld = int32_t(frameSlots[size_t(i)].uSequence);
    const int32_t nDiff = nCandidate - nHeld;
    // With new sequence 10 and held 5, the difference is 5, so the held one is older. With new 3
    // and held 65534, the difference is -65531, below -61439, so the held one counts as older
    // across the wrap. Held sequences equal to or ahead of the new one, or more than 4094 behind,
    // are never chosen.
    if ((nDiff > 0 && nDiff < 4095) || nDiff < -61439) {
      nCandidate = nHeld;
      nOldest = i;
    }
  }
  // -1 when no held frame qualifies; the datagram then gets no slot.
  if (nOldest < 0) return -1;
  DisabledTrace("Discard oldest packet!!!");
  ReleaseSlot(nOldest);
  Count(tally, MediaDrop::DiscardedOldest);
  return nOldest;
}

int LINKITEM::FindIndex(uint32_t usSequence, uint32_t uNow, MediaDropTally& tally) {
  // Free slots also carry sequence 0; only a slot assembling the frame matches.
  for (int i = 0; i < nUsedEnd; ++i) {
    const LinkSlot& slot = frameSlots[size_t(i)];
    if (slot.uSequence == usSequence && !slot.IsFree()) return i;
  }
  return AllocIndex(usSequence, uNow, tally);
}

uint32_t LINKITEM::GetFrameLength(int nSlot) const {
  const LinkSlot& slot = frameSlots[size_t(nSlot)];
  // 0 means not deliverable: either no final segment has arrived yet or the frame holds an
  // unaligned or short inner piece.
  if (slot.uFinalLength == 0 || !slot.bAligned) return 0;
  // Distinct offsets, all multiples of 1280 and sorted: gap-free exactly when the last one is the
  // (n-1)-th multiple; the final segment must be that last one.
  const uint32_t uLastOffset = slot.segments.back().uOffset;
  if (uLastOffset != kSegmentBytes * uint32_t(slot.segments.size() - 1) || uLastOffset != slot.uFinalOffset)
    return 0;
  // For example, segments at 0, 1280 and 2560, with a final piece of 300 bytes at 2560, give 2860
  // bytes.
  return uLastOffset + slot.uFinalLength;
}

// Complete frames above nMaxLength are released and counted during the scan; of the rest, the slot
// with the lowest tick is returned.
int LINKITEM::FindReadyIndex(uint32_t nMaxLength, MediaDropTally& tally) {
  int nReady = -1;
  for (int i = 0; i < nUsedEnd; ++i) {
    const uint32_t nLength = GetFrameLength(i);
    if (nLength == 0) continue;
    if (nLength > nMaxLength) {
      ReleaseSlot(i);
      Count(tally, MediaDrop::OversizeFrame);
      continue;
    }
    if (nReady < 0 || frameSlots[size_t(i)].uTick < frameSlots[size_t(nReady)].uTick) nReady = i;
  }
  return nReady;
}

void LINKITEM::CopyFrame(int nSlot, uint8_t* pOut, uint32_t nLength) const {
  for (const LinkSlot::Segment& segment : frameSlots[size_t(nSlot)].segments) {
    // Caps each copy at the frame's end, so nothing is written past nLength.
    const uint32_t nCopy = std::min(segment.uLength, nLength - segment.uOffset);
    std::memcpy(pOut + segment.uOffset, segment.pBlock, nCopy);
  }
}

bool LINKITEM::FileSegment(int nSlot, uint32_t uOffset, uint8_t* pBlock, uint32_t uLength) {
  LinkSlot& slot = frameSlots[size_t(nSlot)];
  // Segments stay sorted by offset; lower_bound finds both a duplicate and the insertion point.
  auto it = std::lower_bound(slot.segments.begin(), slot.segments.end(), uOffset,
                             [](const LinkSlot::Segment& s, uint32_t u) { return s.uOffset < u; });
  // A duplicate offset keeps the first copy and returns the new block to the pool.
  if (it != slot.segments.end() && it->uOffset == uOffset) {
    pPool->ReleaseSpace(pBlock);
    return false;
  }
  // A slot receiving its first segment gets an age entry at the back; Touch later needs that
  // entry.
  if (slot.IsFree()) slot.agePos = pAges->insert(pAges->end(), SlotAge{this, nSlot});
  slot.segments.insert(it, LinkSlot::Segment{uOffset, pBlock, uLength});
  ++nBlocks;
  // One unaligned offset keeps the frame undeliverable until its slot is released.
  if (uOffset % kSegmentBytes != 0) slot.bAligned = false;
  nUsedEnd = std::max(nUsedEnd, nSlot + 1);
  return true;
}

// ---- CMediaReassembly ----

CMediaReassembly::CMediaReassembly() : m_pWork(new uint8_t[kWorkBufferSize]) {}
CMediaReassembly::~CMediaReassembly() = default;

void CMediaReassembly::SetHooks(MediaSocketHooks* pHooks, uint16_t usLocalPort) {
  // Only the pointer is kept; changes to the shared hooks apply at the next use.
  m_pHooks = pHooks;
  m_usLocalPort = usLocalPort;
}

bool CMediaReassembly::IsNeedMediaData() const {
  // With no hooks or no filter, media is always wanted.
  return m_pHooks == nullptr || m_pHooks->pFilter == nullptr || m_pHooks->pFilter->IsNeedMediaData();
}

bool CMediaReassembly::IsValidMediaData(const uint8_t* pFrame, int nLength) const {
  return m_pHooks == nullptr || m_pHooks->pFilter == nullptr ||
         m_pHooks->pFilter->IsValidMediaData(pFrame, nLength);
}

void CMediaReassembly::Report(uint64_t ulKey, MediaDrop enCause, uint32_t nCount) const {
  if (nCount == 0 || m_pHooks == nullptr || m_pHooks->pDrops == nullptr) return;
  m_pHooks->pDrops->OnMediaDropped(uint32_t(ulKey >> 16), uint16_t(ulKey & 0xFFFF), m_usLocalPort, enCause,
                                   nCount);
}

void CMediaReassembly::Report(uint64_t ulKey, const MediaDropTally& tally) const {
  for (size_t i = 0; i < tally.size(); ++i) Report(ulKey, MediaDrop(i), tally[i]);
}

LINKITEM& CMediaReassembly::ItemOf(uint64_t ulKey) {
  auto it = m_items.find(ulKey);
  if (it != m_items.end()) return *it->second;
  // At kMaxSenders one sender is evicted before the new one is added, so the map never grows past
  // that count.
  if (m_items.size() >= kMaxSenders) ForgetLeastRecentSender();
  return *m_items.emplace(ulKey, std::make_unique<LINKITEM>(ulKey, m_pool, m_ages)).first->second;
}

void CMediaReassembly::ForgetLeastRecentSender() {
  auto itOldest = m_items.end();
  // The first pass skips senders holding complete frames and the second takes any sender; the
  // lowest ulLastSerial marks the sender whose last insert is oldest.
  for (const bool bSpareWaiting : {true, false}) {
    for (auto it = m_items.begin(); it != m_items.end(); ++it) {
      if (bSpareWaiting && it->second->nComplete > 0) continue;
      if (itOldest == m_items.end() || it->second->ulLastSerial < itOldest->second->ulLastSerial)
        itOldest = it;
    }
    if (itOldest != m_items.end()) break;
  }
  LINKITEM& item = *itOldest->second;
  // Reset so that ReleaseAll walks the slots whatever its earlier state.
  item.bCleared = false;
  Report(itOldest->first, MediaDrop::OverBudget, item.ReleaseAll());
  m_items.erase(itOldest);
}

void CMediaReassembly::KeepInBudget(LINKITEM& item, int nKeep) {
  // Per-sender budget: the oldest slots other than nKeep are released until the sender is under
  // kSenderBudgetBlocks, or until only nKeep is left.
  while (item.nBlocks >= kSenderBudgetBlocks) {
    const int nOldest = item.OldestSlotExcept(nKeep);
    if (nOldest < 0) break;
    item.ReleaseSlot(nOldest);
    Report(item.ulKey, MediaDrop::OverBudget, 1);
  }
  // Socket-wide budget: the shared age list is walked oldest first. The first pass spares complete
  // frames and the second does not; the slot being filled is spared in both.
  for (const bool bSpareWaiting : {true, false}) {
    for (auto it = m_ages.begin(); it != m_ages.end() && m_pool.UsedCount() >= kSocketBudgetBlocks;) {
      // The iterator is advanced before ReleaseSlot erases the entry it points to.
      const SlotAge age = *it++;
      const bool bWaiting = age.pItem->frameSlots[size_t(age.nSlot)].bComplete;
      if ((age.pItem == &item && age.nSlot == nKeep) || (bSpareWaiting && bWaiting)) continue;
      age.pItem->ReleaseSlot(age.nSlot);
      Report(age.pItem->ulKey, MediaDrop::OverBudget, 1);
    }
  }
}

void CMediaReassembly::PurgeIdle(uint32_t uNow) {
  // The front of the age list is the oldest, so the loop stops at the first slot not yet idle long
  // enough.
  while (!m_ages.empty()) {
    const SlotAge age = m_ages.front();
    LinkSlot& slot = age.pItem->frameSlots[size_t(age.nSlot)];
    if (uNow - slot.uTick <= LINKITEM::kPurgeAfter_ms) break;
    age.pItem->ReleaseSlot(age.nSlot);
    Report(age.pItem->ulKey, MediaDrop::Purged, 1);
  }
  for (auto& [ulKey, pItem] : m_items)
    for (LinkSlot& slot : pItem->frameSlots)
      if (slot.IsFree()) slot.segments.shrink_to_fit();
  // A sender holding no blocks and untouched for longer than kForgetSenderAfter_ms is removed.
  std::erase_if(m_items, [uNow](const auto& entry) {
    return entry.second->nBlocks == 0 && uNow - entry.second->uLastTick > kForgetSenderAfter_ms;
  });
  m_pool.ReleaseUnusedChunks();
}

void CMediaReassembly::DropAllForUnneededMedia() {
  // Every slot is released, but the senders themselves are kept.
  for (auto& [ulKey, pItem] : m_items) pItem->ReleaseAll();
  m_pool.ReleaseUnusedChunks();
}

int CMediaReassembly::Receive(const DatagramReader& read, uint32_t uNow, uint8_t* pBuffer, int nSize,
                              uint32_t* pdwIp, uint16_t* pusPort) {
  VLOG(5, "CSocketUdp::ReceiveMediaPacket: beg {");
  try {
    // At most kMaxDrainDatagrams datagrams are read per call; a result of 0 or less from the
    // reader ends the drain early.
    for (int nRead = 0; nRead < kMaxDrainDatagrams; ++nRead) {
      uint32_t dwIp = 0;
      uint16_t usPort = 0;
      const int nLength = read(m_pWork.get(), kWorkBufferSize, &dwIp, &usPort);
      if (nLength <= 0) {
        VLOG(5, "CSocketUdp::ReceiveMediaPacket: break while");
        break;
      }
      // A short or unwanted datagram is dropped and the drain goes on, so frames completed
      // meanwhile are delivered now.
      if (nLength <= kHeaderSize) {
        VLOG(2, "CSocketUdp::ReceiveMediaPacket: end } nLen < 9 return 0");
        Report(uint64_t(dwIp) << 16 | usPort, MediaDrop::ShortDatagram, 1);
        continue;
      }
      if (!IsNeedMediaData()) {
        // Only the first unwanted datagram releases everything; later ones are skipped until media
        // is wanted again, which resets the flag.
        if (!m_bMediaDropped) {
          DropAllForUnneededMedia();
          VLOG(5, "CSocketUdp::ReceiveMediaPacket: !GetMediaDataValid().IsNeedMediaData()");
          m_bMediaDropped = true;
        }
        continue;
      }
      m_bMediaDropped = false;
      Insert(m_pWork.get(), nLength, dwIp, usPort, uNow);
    }
    return Deliver(pBuffer, nSize, pdwIp, pusPort);
  } catch (...) {
    VLOG(1, "CSocketUdp::ReceiveMediaPacket: exception!");
    return 0;
  }
}

void CMediaReassembly::Insert(const uint8_t* pDatagram, int nLength, uint32_t dwIp, uint16_t usPort,
                              uint32_t uNow) {
  const uint64_t ulKey = uint64_t(dwIp) << 16 | usPort;
  LINKITEM& item = ItemOf(ulKey);
  CPacket header(pDatagram, size_t(nLength));
  const uint8_t bSegment = header.ReadU8();
  header.Skip(1);
  const uint16_t usSequence = header.ReadU16();
  const uint32_t uOffset = header.ReadU32();
  // The payload is what follows the 8-byte header; nLength above kHeaderSize keeps it positive.
  const uint32_t usSegLen = uint32_t(nLength - kHeaderSize);
  if (usSegLen > kMaxSegmentPayload) {
    VLOG(2, "CSocketUdp::LINKITEM::Insert: Invalid seg lenth usSegLen:%d", usSegLen);
    VLOG(5, "CSocketUdp::ReceiveMediaPacket: rt Media packet failed!");
    Report(ulKey, MediaDrop::OversizeSegment, 1);
    return;
  }
  // A segment that can only belong to a frame too long to deliver is not kept: the tables stay
  // bounded whatever offsets a sender writes.
  const uint64_t ulOffsetFact = uint64_t(bSegment == 0 ? 0 : uOffset) * 256;
  // For example, an offset field of 5000 means byte 1,280,000. A kind-0 datagram is a whole frame,
  // so its offset field is ignored.
  if (ulOffsetFact > kMaxFrameLength) {
    VLOG(2, "CSocketUdp::LINKITEM::Insert: frame too long usSeq:%d, uOffsetFact:%llu", usSequence,
         static_cast<unsigned long long>(ulOffsetFact));
    Report(ulKey, MediaDrop::OversizeFrame, 1);
    return;
  }

  MediaDropTally tally{};
  // Kind 0 always opens a new slot and never joins one already assembling; any other kind joins or
  // opens the slot for its sequence.
  const int nSlot =
      bSegment == 0 ? item.AllocIndex(usSequence, uNow, tally) : item.FindIndex(usSequence, uNow, tally);
  Report(ulKey, tally);
  if (nSlot < 0) {
    VLOG(2, "CSocketUdp::LINKITEM::Insert: no space for index usSeq:%d", usSequence);
    VLOG(5, "CSocketUdp::ReceiveMediaPacket: rt Media packet failed!");
    Report(ulKey, MediaDrop::NoSlot, 1);
    return;
  }
  LinkSlot& slot = item.frameSlots[size_t(nSlot)];
  // Count limit: a frame that already holds the most segments allowed is released whole.
  if (slot.segments.size() >= kMaxSegmentsPerFrame) {
    VLOG(2, "CSocketUdp::LINKITEM::Insert: frame too long usSeq:%d, uOffsetFact:%llu", usSequence,
         static_cast<unsigned long long>(ulOffsetFact));
    item.ReleaseSlot(nSlot);
    Report(ulKey, MediaDrop::OversizeFrame, 1);
    return;
  }
  // Budgets are trimmed before the new block is taken, always sparing the slot being filled.
  KeepInBudget(item, nSlot);

  // New data is held again, so a later ReleaseAll counts these frames.
  item.bCleared = false;
  uint8_t* pBlock = item.pPool->GetSpace();
  std::memcpy(pBlock, pDatagram + kHeaderSize, usSegLen);
  slot.uSequence = usSequence;
  if (bSegment == 0) {
    // A single-datagram frame is both the first and the final segment, at offset 0.
    item.FileSegment(nSlot, 0, pBlock, usSegLen);
    slot.uFinalLength = usSegLen;
    slot.uFinalOffset = 0;
  } else {
    const bool bFiled = item.FileSegment(nSlot, uint32_t(ulOffsetFact), pBlock, usSegLen);
    if (!bFiled)
      VLOG(2, "CSocketUdp::LINKITEM::Insert: Receive repeat packet! uOffsetFact:%d", uint32_t(ulOffsetFact));
    // Kind 1 marks the final segment; its offset and length fix the frame's end.
    if (bSegment == 1) {
      slot.uFinalLength = usSegLen;
      slot.uFinalOffset = uint32_t(ulOffsetFact);
    } else if (bFiled && usSegLen != kSegmentBytes) {
      slot.bAligned = false;  // a short piece inside the frame: the bytes after it are unknown
    }
  }
  // Runs after FileSegment, which creates the age entry that Touch moves.
  item.Touch(nSlot, uNow);
  item.ulLastSerial = ++m_ulSerial;
  // Completion is tracked per slot so that nComplete counts waiting frames, which eviction and
  // budget trimming spare first.
  const bool bComplete = item.GetFrameLength(nSlot) > 0;
  if (bComplete != slot.bComplete) {
    slot.bComplete = bComplete;
    item.nComplete += bComplete ? 1 : -1;
  }
  VLOG(5, "CSocketUdp::ReceiveMediaPacket: bSegment:%d, usSequence:%d, uOffset:%d, segmentlen:%d", bSegment,
       usSequence, uOffset, usSegLen);
}

int CMediaReassembly::Deliver(uint8_t* pBuffer, int nSize, uint32_t* pdwIp, uint16_t* pusPort) {
  // The limit is the smaller of kMaxFrameLength and the caller's buffer; a negative nSize gives 0,
  // so every complete frame counts as oversize.
  const uint32_t nMaxLength = std::min(kMaxFrameLength, uint32_t(std::max(nSize, 0)));
  // Senders are scanned in map order, and at most one frame is delivered per call.
  for (auto& [ulKey, pItem] : m_items) {
    LINKITEM& item = *pItem;
    MediaDropTally tally{};
    const int nSlot = item.FindReadyIndex(nMaxLength, tally);
    Report(ulKey, tally);
    if (nSlot < 0) continue;
    const uint32_t nLength = item.GetFrameLength(nSlot);
    item.CopyFrame(nSlot, pBuffer, nLength);
    m_uLastFrameTick = item.frameSlots[size_t(nSlot)].uTick;
    // The slot is released before the filter runs, since the bytes already sit in pBuffer.
    item.ReleaseSlot(nSlot);
    if (IsValidMediaData(pBuffer, int(nLength))) {
      if (pdwIp != nullptr) *pdwIp = uint32_t(ulKey >> 16);
      if (pusPort != nullptr) *pusPort = uint16_t(ulKey & 0xFFFF);
      return int(nLength);
    }
    // A refused frame is counted together with every frame still held for its sender, and the scan
    // moves on to the next sender.
    Report(ulKey, MediaDrop::RefusedByFilter, 1 + item.ReleaseAll());
  }
  VLOG(5, "CSocketUdp::ReceiveMediaPacket: end } return 0");
  return 0;
}
