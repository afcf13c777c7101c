/*
 * Hands out fixed-size blocks cut from chunks kept in a map ordered by start address, with free
 * blocks stacked in a vector. ReleaseSpace and ChunkOf find a block's chunk as the last chunk
 * starting at or below its address. ReleaseUnusedChunks counts the free blocks of each chunk and
 * drops the chunks whose blocks are all free.
 */
#include "net/SegmentPool.h"

#include "log/DebugLog.h"

uint8_t* SegmentPool::GetSpace() {
  if (m_freeBlocks.empty()) AddChunk();
  uint8_t* pBlock = m_freeBlocks.back();
  m_freeBlocks.pop_back();
  return pBlock;
}

void SegmentPool::ReleaseSpace(uint8_t* pBlock) {
  const auto address = reinterpret_cast<uintptr_t>(pBlock);
  // Example: for a chunk at 0x10000, a block at 0x10A00 lies 2560 bytes in, which is below 128000
  // and a multiple of 1280, so it is taken back. An address below every chunk start finds begin()
  // and is ignored.
  auto it = m_chunks.upper_bound(address);
  if (it != m_chunks.begin()) {
    --it;
    const uintptr_t uFromStart = address - it->first;
    if (uFromStart < kBlockSize * kChunkBlocks && uFromStart % kBlockSize == 0) {
      m_freeBlocks.push_back(pBlock);
      return;
    }
  }
  DisabledTrace("ReleaseSpace:Not an valid memory handle");
}

void SegmentPool::ReleaseUnusedChunks() {
  // With fewer than 100 free blocks, no chunk can be wholly free.
  if (m_freeBlocks.size() < kChunkBlocks) return;
  std::map<uintptr_t, size_t> freeInChunk;
  for (uint8_t* pBlock : m_freeBlocks) ++freeInChunk[ChunkOf(pBlock)];
  std::vector<uint8_t*> kept;
  for (uint8_t* pBlock : m_freeBlocks)
    if (freeInChunk[ChunkOf(pBlock)] != kChunkBlocks) kept.push_back(pBlock);
  for (const auto& [uChunk, nFree] : freeInChunk)
    if (nFree == kChunkBlocks) m_chunks.erase(uChunk);
  kept.reserve(m_chunks.size() * kChunkBlocks);  // releases never allocate
  m_freeBlocks.swap(kept);
}

uintptr_t SegmentPool::ChunkOf(const uint8_t* pBlock) const {
  auto it = m_chunks.upper_bound(reinterpret_cast<uintptr_t>(pBlock));
  return (--it)->first;
}

void SegmentPool::AddChunk() {
  auto pChunk = std::make_unique<uint8_t[]>(kBlockSize * kChunkBlocks);
  uint8_t* pStart = pChunk.get();
  m_chunks.emplace(reinterpret_cast<uintptr_t>(pStart), std::move(pChunk));
  // Capacity for every block the pool owns, so releases never allocate.
  m_freeBlocks.reserve(m_chunks.size() * kChunkBlocks);
  for (size_t i = 0; i < kChunkBlocks; ++i) m_freeBlocks.push_back(pStart + i * kBlockSize);
}
