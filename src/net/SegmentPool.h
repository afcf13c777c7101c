#pragma once
// Fixed-size blocks for the payloads of media segments. The pool grows by chunks of 100 blocks
// when no block is free and keeps its chunks until ReleaseUnusedChunks, so a steady stream allocates
// nothing. Freed blocks are handed out again last in, first out.
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

class SegmentPool {
 public:
  static constexpr size_t kBlockSize = 1280;
  static constexpr size_t kChunkBlocks = 100;

  SegmentPool() = default;
  SegmentPool(const SegmentPool&) = delete;
  SegmentPool& operator=(const SegmentPool&) = delete;

  // The most recently freed block; a new chunk's blocks come out from its last one down.
  uint8_t* GetSpace();
  // Takes back a block of this pool; anything else is ignored.
  void ReleaseSpace(uint8_t* pBlock);

  // Frees every chunk none of whose blocks is in use.
  void ReleaseUnusedChunks();

  size_t ChunkCount() const { return m_chunks.size(); }
  size_t FreeCount() const { return m_freeBlocks.size(); }
  size_t UsedCount() const { return m_chunks.size() * kChunkBlocks - m_freeBlocks.size(); }

 private:
  void AddChunk();
  // Start of the chunk holding a block of this pool.
  uintptr_t ChunkOf(const uint8_t* pBlock) const;

  // Chunk start address -> the chunk, ordered by address to find a block's chunk quickly.
  std::map<uintptr_t, std::unique_ptr<uint8_t[]>> m_chunks;
  std::vector<uint8_t*> m_freeBlocks;
};
