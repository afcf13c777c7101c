#pragma once
// Reads the AVI files this program writes: checks the fixed header, gives its stream values, then
// the chunks of the "movi" list one by one. Any other file is refused.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct AviFileInfo {
  int nCodecType = 0;  // AviCodecType
  uint32_t dwWidth = 0;
  uint32_t dwHeight = 0;
  uint32_t dwFrameUs = 0;  // microseconds per frame
  uint32_t dwVideoFrames = 0;
  uint16_t usAudioTag = 0;
  uint16_t usChannels = 0;
  uint32_t dwSampleRate = 0;
};

struct AviChunk {
  enum Kind { VIDEO_KEY, VIDEO, AUDIO } enKind = VIDEO;
  std::vector<uint8_t> data;
};

class CAviReader {
 public:
  // The reader does not own the stream.
  explicit CAviReader(FILE* pFile) : m_pFile(pFile) {}
  // False for a file that is not one of ours.
  bool ReadHeader();
  const AviFileInfo& Info() const { return m_info; }
  // The next chunk; false at the end of the list or at a chunk that does not fit in it.
  bool NextChunk(AviChunk& chunk);

  // Chunks larger than this are taken as damage.
  static constexpr uint32_t MAX_CHUNK_BYTES = 64u << 20;

 private:
  FILE* m_pFile;
  AviFileInfo m_info;
  uint64_t m_ullPos = 0;      // stream position
  uint64_t m_ullMoviEnd = 0;  // end of the movi list's data
};
