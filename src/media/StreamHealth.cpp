/*
 * Keeps health counters per stream, keyed by sender address, sender port and role, in a vector of
 * entries with a key-to-position index. Every event except a short datagram from an unknown stream
 * finds or creates its entry, and when the table is full the least recently used entry is dropped.
 * Frame and byte counts go into time buckets chosen by the caller's tick, and Snapshot sums the
 * buckets still inside the window.
 */
#include "media/StreamHealth.h"

#include <algorithm>

const char* StreamRoleName(StreamRole enRole) {
  switch (enRole) {
    case StreamRole::Live:
      return "live";
    case StreamRole::Playback:
      return "playback";
    case StreamRole::Download:
      return "download";
    case StreamRole::SecondPlayback:
      return "playback2";
    // Unknown and any value outside the enum both end at "unknown".
    case StreamRole::Unknown:
      break;
  }
  return "unknown";
}

CStreamHealthTable::Entry* CStreamHealthTable::FindEntry(uint64_t ulKey) {
  auto it = m_index.find(ulKey);
  if (it == m_index.end()) return nullptr;
  Entry& entry = m_entries[it->second];
  // Every lookup counts as a use, so reading an entry also protects it from eviction.
  entry.ulLastUse = ++m_ulUses;
  return &entry;
}

CStreamHealthTable::Entry& CStreamHealthTable::EntryOf(uint32_t dwSenderIp, uint16_t usSenderPort,
                                                       StreamRole enRole) {
  const uint64_t ulKey = KeyOf(dwSenderIp, usSenderPort, enRole);
  if (Entry* pEntry = FindEntry(ulKey)) return *pEntry;
  // Eviction comes first, so the size used as the new position is the index the new entry gets.
  // The returned reference is valid only until the next call that adds or evicts an entry.
  if (m_entries.size() >= kMaxStreams) ForgetLeastRecent();
  m_index.emplace(ulKey, m_entries.size());
  Entry& entry = m_entries.emplace_back();
  entry.stHealth.dwSenderIp = dwSenderIp;
  entry.stHealth.usSenderPort = usSenderPort;
  entry.stHealth.enRole = enRole;
  entry.ulLastUse = ++m_ulUses;
  return entry;
}

void CStreamHealthTable::ForgetLeastRecent() {
  const auto itOldest =
      std::min_element(m_entries.begin(), m_entries.end(),
                       [](const Entry& a, const Entry& b) { return a.ulLastUse < b.ulLastUse; });
  const size_t nOldest = size_t(itOldest - m_entries.begin());
  const StreamHealth& h = itOldest->stHealth;
  m_index.erase(KeyOf(h.dwSenderIp, h.usSenderPort, h.enRole));
  // The last record moves into the freed place.
  if (nOldest + 1 != m_entries.size()) {
    m_entries[nOldest] = std::move(m_entries.back());
    const StreamHealth& moved = m_entries[nOldest].stHealth;
    m_index[KeyOf(moved.dwSenderIp, moved.usSenderPort, moved.enRole)] = nOldest;
  }
  m_entries.pop_back();
}

void CStreamHealthTable::CountSequence(bool& bHave, uint16_t& usLast, uint16_t usSeq, uint64_t& ulGaps) {
  // A step forward of up to half the sequence space is new; anything else is a repeat or late.
  const uint16_t usStep = uint16_t(usSeq - usLast);
  if (!bHave) {
    bHave = true;
  } else if (usStep == 0 || usStep >= 0x8000) {
    return;
  } else {
    ulGaps += usStep - 1u;
  }
  usLast = usSeq;
}

void CStreamHealthTable::OnFrameDelivered(uint32_t dwSenderIp, uint16_t usSenderPort, StreamRole enRole,
                                          const MediaFrame& frame, uint32_t uFrameBytes, uint32_t uNow) {
  Entry& e = EntryOf(dwSenderIp, usSenderPort, enRole);
  StreamHealth& h = e.stHealth;
  ++h.ulFramesDelivered;
  h.uLastFrameTick = frame.uLastDatagramTick;
  if (frame.IsAudio()) {
    CountSequence(e.bHaveAudioSeq, e.usLastAudioSeq, frame.usSeq, h.ulSequenceGaps);
  } else {
    CountSequence(e.bHaveVideoSeq, e.usLastVideoSeq, frame.usSeq, h.ulSequenceGaps);
    // The count is raised before the key check, so key frames every 25 frames give an interval of
    // 25; the first key frame only starts the count.
    ++e.uFramesSinceKey;
    if (frame.ucSubSeq == 0) {
      if (e.bSeenKeyFrame) h.uKeyFrameInterval = e.uFramesSinceKey;
      e.bSeenKeyFrame = true;
      e.uFramesSinceKey = 0;
    }
  }
  const uint32_t uBucketId = uNow / kBucket_ms;
  const size_t i = uBucketId % kBuckets;
  // A slot still holding an older bucket id is cleared before this bucket's frames and bytes are
  // counted in it.
  if (e.uBucketId[i] != uBucketId) {
    e.uBucketId[i] = uBucketId;
    e.uFrames[i] = 0;
    e.ulBytes[i] = 0;
  }
  ++e.uFrames[i];
  e.ulBytes[i] += uFrameBytes;
}

void CStreamHealthTable::OnMediaDropped(uint32_t dwSenderIp, uint16_t usSenderPort, uint16_t usLocalPort,
                                        MediaDrop enCause, uint32_t nFrames) {
  const StreamRole enRole = StreamRoleOfPort(usLocalPort);
  // Short datagrams never create an entry; without one they go to a single shared counter.
  if (enCause == MediaDrop::ShortDatagram) {
    Entry* pEntry = FindEntry(KeyOf(dwSenderIp, usSenderPort, enRole));
    if (pEntry == nullptr)
      m_ulUnattributedShort += nFrames;
    else
      pEntry->stHealth.ulFramesLost[size_t(enCause)] += nFrames;
    return;
  }
  EntryOf(dwSenderIp, usSenderPort, enRole).stHealth.ulFramesLost[size_t(enCause)] += nFrames;
}

void CStreamHealthTable::OnDecodeError(uint32_t dwSenderIp, uint16_t usSenderPort, StreamRole enRole) {
  ++EntryOf(dwSenderIp, usSenderPort, enRole).stHealth.ulDecodeErrors;
}

void CStreamHealthTable::OnDecoded(uint32_t dwSenderIp, uint16_t usSenderPort, StreamRole enRole,
                                   uint32_t uDelay_ms) {
  EntryOf(dwSenderIp, usSenderPort, enRole).stHealth.uDecodeDelay_ms = uDelay_ms;
}

std::vector<StreamHealth> CStreamHealthTable::Snapshot(uint32_t uNow) const {
  std::vector<StreamHealth> all;
  all.reserve(m_entries.size());
  const uint32_t uCurrent = uNow / kBucket_ms;
  for (const Entry& e : m_entries) {
    StreamHealth h = e.stHealth;
    uint64_t ulBytes = 0;
    for (size_t i = 0; i < kBuckets; ++i) {
      // Only the last kBuckets buckets count, the current one included. Unsigned subtraction makes
      // an id ahead of uNow wrap to a large value, so it is skipped too.
      if (uCurrent - e.uBucketId[i] >= kBuckets) continue;
      h.uFrameRate += e.uFrames[i];
      ulBytes += e.ulBytes[i];
    }
    // Both rates are totals over the whole window and are not divided by the window's length.
    h.uBitRate = uint32_t(ulBytes * 8);
    all.push_back(h);
  }
  return all;
}
