/*
 * Checks a file's fixed header against a table of labels and sizes at fixed offsets, takes the
 * stream values from fixed places in it, then walks the chunks of the movi list. ReadHeader must
 * run first: it sets the read position and the end of the movi data that NextChunk keeps to.
 */
#include "avi/AviReader.h"

#include <array>
#include <cstring>

#include "avi/AVIWriter.h"

namespace {
// Little-endian reads, whatever the host's byte order.
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
bool Is(const uint8_t* p, const char* pszCode) { return std::memcmp(p, pszCode, 4) == 0; }

// The fixed labels and sizes of our header.
struct Label {
  size_t nOffset;
  const char* pszCode;
  uint32_t dwSize;  // the u32 after the code, 0: not checked
};
constexpr Label kLabels[] = {
    {0, "RIFF", 0},    {8, "AVI ", 0},   {12, "LIST", 294}, {20, "hdrl", 0},  {24, "avih", 56},
    {88, "LIST", 116}, {96, "strl", 0},  {100, "strh", 56}, {108, "vids", 0}, {164, "strf", 40},
    {212, "LIST", 94}, {220, "strl", 0}, {224, "strh", 56}, {232, "auds", 0}, {288, "strf", 18},
    {314, "LIST", 0},  {322, "movi", 0},
};
}  // namespace

bool CAviReader::ReadHeader() {
  std::array<uint8_t, AVI_HEADER_BYTES> h{};
  if (std::fread(h.data(), 1, h.size(), m_pFile) != h.size()) return false;
  // Every label's code must match, and each nonzero size must equal the u32 right after that code.
  for (const Label& label : kLabels) {
    if (!Is(&h[label.nOffset], label.pszCode)) return false;
    if (label.dwSize != 0 && U32(&h[label.nOffset + 4]) != label.dwSize) return false;
  }
  m_info.nCodecType = -1;
  // The codec code at offset 112 is compared with each known type; a file matching none is
  // refused.
  for (int nType = AVI_CODEC_XVID; nType <= AVI_CODEC_H264; ++nType)
    if (Is(&h[112], AviCodecCode(nType))) m_info.nCodecType = nType;
  if (m_info.nCodecType < 0) return false;
  m_info.dwFrameUs = U32(&h[32]);
  m_info.dwVideoFrames = U32(&h[48]);
  m_info.dwWidth = U32(&h[64]);
  m_info.dwHeight = U32(&h[68]);
  m_info.usAudioTag = U16(&h[296]);
  m_info.usChannels = U16(&h[298]);
  m_info.dwSampleRate = U32(&h[300]);
  m_ullPos = AVI_HEADER_BYTES;
  // A file that was never closed has a movi size of 4: its chunks run to the end of the file.
  const uint32_t dwMoviSize = U32(&h[318]);
  // The movi list's size counts from its "movi" code at 322, so a size of 1004 ends the data at
  // 1326.
  m_ullMoviEnd = dwMoviSize > 4 ? 322 + uint64_t(dwMoviSize) : UINT64_MAX;
  return true;
}

bool CAviReader::NextChunk(AviChunk& chunk) {
  for (;;) {
    // Chunks start on even offsets, so the pad byte after an odd-sized chunk is read past.
    if (m_ullPos % 2 != 0) {
      if (std::fgetc(m_pFile) == EOF) return false;
      ++m_ullPos;
    }
    uint8_t header[8];
    if (m_ullPos + 8 > m_ullMoviEnd || std::fread(header, 1, 8, m_pFile) != 8) return false;
    const uint32_t dwSize = U32(header + 4);
    // A size over the limit, or one reaching past the movi data, ends the list instead of being
    // read.
    if (dwSize > MAX_CHUNK_BYTES || m_ullPos + 8 + dwSize > m_ullMoviEnd) return false;
    m_ullPos += 8;
    chunk.data.resize(dwSize);
    if (dwSize > 0 && std::fread(chunk.data.data(), 1, dwSize, m_pFile) != dwSize) return false;
    m_ullPos += dwSize;
    if (Is(header, "00db")) {
      chunk.enKind = AviChunk::VIDEO_KEY;
    } else if (Is(header, "00dc")) {
      chunk.enKind = AviChunk::VIDEO;
    } else if (Is(header, "01wb")) {
      chunk.enKind = AviChunk::AUDIO;
    } else {
      continue;  // a chunk of another kind is skipped
    }
    return true;
  }
}
