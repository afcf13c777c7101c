/*
 * Writes an AVI file of one video stream and one PCM sound stream through a file descriptor, and
 * keeps the counts and the idx1 entries in memory. Open writes the fixed header with the fields
 * known so far. Each WriteVideoFrame or WriteAudioChunk appends one chunk with pwrite and records
 * its index entry. Close appends the index and rewrites the header at offset 0 with the final
 * counts, so values from SetVideoSize, SetAudioFormat or SetFrameRate given after Open reach the
 * file then. Extent snapshots let a failed chunk or RollBack truncate the file and restore every
 * counter together.
 */
#include "avi/AVIWriter.h"

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/PrivateFile.h"

namespace {

constexpr float DEFAULT_FPS = 15.0f;

// A header field from a frame-rate figure; a rate near 0 or beyond reason (the statistic of a broken
// stream) saturates instead of overflowing the field.
uint32_t HeaderField(double dValue) {
  // The negated test also sends NaN to 0, since every comparison with NaN is false.
  if (!(dValue > 0.0)) return 0;
  return dValue >= double(UINT32_MAX) ? UINT32_MAX : uint32_t(dValue);
}
constexpr uint32_t AVIH_FLAGS = 0x810;
constexpr uint32_t STREAM_COUNT = 2;
// These byte counts must match what WriteHeader emits. The video strl is 4 ("strl") + 64 (strh
// chunk) + 48 (strf chunk) = 116, and the audio strl is 4 + 64 + 26 = 94. The hdrl list is 4 + 64
// (avih chunk) + 124 + 102 = 294. With the 20 bytes before hdrl and the 12 bytes that open the
// movi list, this gives AVI_HEADER_BYTES, 326.
constexpr uint32_t HDRL_LIST_SIZE = 294;
constexpr uint32_t VIDEO_STRL_SIZE = 116;
constexpr uint32_t AUDIO_STRL_SIZE = 94;
// The video rate is written as a count over this scale, which keeps two decimals of the frame
// rate.
constexpr uint32_t VIDEO_SCALE = 100;

// Packs four characters little-endian with the first in the lowest byte, so U32 puts them in the
// file in their written order.
constexpr uint32_t FourCC(const char* psz) {
  return uint32_t(uint8_t(psz[0])) | uint32_t(uint8_t(psz[1])) << 8 | uint32_t(uint8_t(psz[2])) << 16 |
         uint32_t(uint8_t(psz[3])) << 24;
}
// The first two characters give the stream number: 00 is the video stream, listed first in the
// header, and 01 is the sound stream.
constexpr uint32_t ID_VIDEO_KEY = FourCC("00db");
constexpr uint32_t ID_VIDEO = FourCC("00dc");
constexpr uint32_t ID_AUDIO = FourCC("01wb");

// Little-endian fields into a fixed buffer.
class CHeaderBytes {
 public:
  // Neither writer checks the position against the array, so the header's fields must add up to at
  // most AVI_HEADER_BYTES.
  void U32(uint32_t dwValue) {
    for (int i = 0; i < 4; ++i) m_bytes[m_nPos++] = uint8_t(dwValue >> (8 * i));
  }
  void U16(uint16_t usValue) {
    m_bytes[m_nPos++] = uint8_t(usValue);
    m_bytes[m_nPos++] = uint8_t(usValue >> 8);
  }
  void Code(const char* psz) { U32(FourCC(psz)); }
  size_t Size() const { return m_nPos; }
  const uint8_t* Data() const { return m_bytes.data(); }

 private:
  std::array<uint8_t, AVI_HEADER_BYTES> m_bytes{};
  size_t m_nPos = 0;
};

// Uses the same little-endian order as CHeaderBytes, for buffers built outside the header.
void PutU32(uint8_t* p, uint32_t dwValue) {
  for (int i = 0; i < 4; ++i) p[i] = uint8_t(dwValue >> (8 * i));
}

}  // namespace

// A type outside the enum's range gets four zero bytes, which FourCC can still read whole.
const char* AviCodecCode(int nCodecType) {
  static const char* const codes[] = {"xvid", "tsxd", "tshd", "h264"};
  return nCodecType >= AVI_CODEC_XVID && nCodecType <= AVI_CODEC_H264 ? codes[nCodecType] : "\0\0\0\0";
}

// Finishes an open file so its index and final header get written; the result is dropped here.
AVIWriter::~AVIWriter() { Close(); }

int AVIWriter::Open(const std::string& szPath, int nWidth, int nHeight, float fFps, int nChannels,
                    int nSampleRate, int nCodecType) {
  // Finishes a file still open from an earlier Open before its state is replaced; Close also
  // resets every count.
  Close();
  // Error reports only the writes of this file.
  m_nError = 0;
  m_hFile = OpenPrivateFd(szPath);
  if (m_hFile < 0) {
    m_nError = errno;
    return -1;
  }
  m_nWidth = nWidth;
  m_nHeight = nHeight;
  m_fFps = fFps;
  m_nChannels = nChannels;
  m_nSampleRate = nSampleRate;
  m_nCodecType = nCodecType;
  m_index.clear();
  // The header is written now with zero counts, so the first chunk lands at AVI_HEADER_BYTES. When
  // this fails, WriteAt has already stored the errno.
  if (!WriteHeader(0)) {
    ::close(m_hFile);
    m_hFile = -1;
    return -1;
  }
  m_ullFileSize = AVI_HEADER_BYTES;
  // Without a SetMark, RollBack cuts back to this point, the bare header.
  m_mark = CurrentExtent();
  return 0;
}

// pwrite takes the offset itself, so the descriptor's position never matters and the header can be
// rewritten at 0 between chunk writes. A short write continues with the rest, EINTR is retried,
// and a write of 0 bytes is recorded as EIO so the loop cannot spin.
bool AVIWriter::WriteAt(uint64_t ullOffset, const uint8_t* pData, size_t nLen) {
  while (nLen > 0) {
    const ssize_t nWritten = ::pwrite(m_hFile, pData, nLen, off_t(ullOffset));
    if (nWritten < 0 && errno == EINTR) continue;
    if (nWritten <= 0) {
      // Only the code of the first failure is kept.
      if (m_nError == 0) m_nError = nWritten < 0 ? errno : EIO;
      return false;
    }
    pData += nWritten;
    nLen -= size_t(nWritten);
    ullOffset += uint64_t(nWritten);
  }
  return true;
}

AVIWriter::Extent AVIWriter::CurrentExtent() const {
  return {m_ullFileSize, m_dwMoviSize, m_dwVideoFrames, m_dwAudioChunks, m_ullAudioBytes, m_index.size()};
}

// Truncates first and restores the counters only after, so if the truncate fails the counters
// still describe the bytes on disk. resize drops index entries past the snapshot. m_nError is not
// cleared, so after a failed chunk every later chunk stays refused.
bool AVIWriter::CutTo(const Extent& extent) {
  if (::ftruncate(m_hFile, off_t(extent.ullFileSize)) != 0) {
    if (m_nError == 0) m_nError = errno;
    return false;
  }
  m_ullFileSize = extent.ullFileSize;
  m_dwMoviSize = extent.dwMoviSize;
  m_dwVideoFrames = extent.dwVideoFrames;
  m_dwAudioChunks = extent.dwAudioChunks;
  m_ullAudioBytes = extent.ullAudioBytes;
  m_index.resize(extent.nIndexEntries);
  return true;
}

void AVIWriter::SetMark() {
  if (IsOpen()) m_mark = CurrentExtent();
}

bool AVIWriter::RollBack() { return IsOpen() && CutTo(m_mark); }

void AVIWriter::SetVideoSize(int nWidth, int nHeight) {
  m_nWidth = nWidth;
  m_nHeight = nHeight;
}

void AVIWriter::SetAudioFormat(uint16_t usFormatTag, int nChannels, int nSampleRate) {
  m_usFormatTag = usFormatTag;
  m_nChannels = nChannels;
  m_nSampleRate = nSampleRate;
}

// Builds all AVI_HEADER_BYTES in memory and writes them at offset 0 in one WriteAt, so Open and
// Close emit the same layout with different counts.
bool AVIWriter::WriteHeader(uint32_t dwRiffSize) {
  // A frame rate that is not known (0, or -1 before any was measured) is written as 15.
  const float fFps = m_fFps > 0.0f ? m_fFps : DEFAULT_FPS;
  // Width × height × 3 is computed in 64 bits and then kept in 32 bits; 640 × 480 gives 921600.
  const uint32_t dwPictureBytes = uint32_t(int64_t(m_nWidth) * m_nHeight * 3);
  // Samples are 16-bit, two bytes per channel, so stereo gives 4.
  const uint32_t dwBlockAlign = uint32_t(m_nChannels) * 2;
  CHeaderBytes h;
  h.Code("RIFF");
  h.U32(dwRiffSize);
  h.Code("AVI ");
  h.Code("LIST");
  h.U32(HDRL_LIST_SIZE);
  h.Code("hdrl");
  h.Code("avih");
  h.U32(56);
  // At 15 fps this is 1000000 / 15 = 66666 microseconds.
  h.U32(HeaderField(1000000.0 / double(fFps)));  // microseconds per frame
  h.U32(0);                                      // max bytes per second
  h.U32(0);                                      // padding granularity
  h.U32(AVIH_FLAGS);
  h.U32(m_dwVideoFrames);
  h.U32(0);  // initial frames
  h.U32(STREAM_COUNT);
  h.U32(dwPictureBytes);
  h.U32(uint32_t(m_nWidth));
  h.U32(uint32_t(m_nHeight));
  for (int i = 0; i < 4; ++i) h.U32(0);

  h.Code("LIST");
  h.U32(VIDEO_STRL_SIZE);
  h.Code("strl");
  h.Code("strh");
  h.U32(56);
  h.Code("vids");
  h.Code(AviCodecCode(m_nCodecType));
  h.U32(0);  // flags
  h.U16(0);  // priority
  h.U16(0);  // language
  h.U32(0);  // initial frames
  h.U32(VIDEO_SCALE);
  // The rate over VIDEO_SCALE is rounded: 29.97 fps gives 2997.5, which becomes 2997 over 100.
  h.U32(HeaderField(double(fFps) * VIDEO_SCALE + 0.5));
  h.U32(0);  // start
  h.U32(m_dwVideoFrames);
  h.U32(dwPictureBytes);
  h.U32(0);  // quality
  h.U32(0);  // sample size
  h.U16(0);
  h.U16(0);
  h.U16(uint16_t(m_nWidth));
  h.U16(uint16_t(m_nHeight));
  h.Code("strf");
  h.U32(40);
  h.U32(40);
  h.U32(uint32_t(m_nWidth));
  h.U32(uint32_t(m_nHeight));
  h.U16(1);   // planes
  h.U16(24);  // bit count
  h.Code(AviCodecCode(m_nCodecType));
  h.U32(dwPictureBytes);
  for (int i = 0; i < 4; ++i) h.U32(0);

  h.Code("LIST");
  h.U32(AUDIO_STRL_SIZE);
  h.Code("strl");
  h.Code("strh");
  h.U32(56);
  h.Code("auds");
  h.U32(0);  // handler
  h.U32(0);  // flags
  h.U16(0);  // priority
  h.U16(0);  // language
  h.U32(0);  // initial frames
  // The scale is one block and the rate is block × sample rate, so rate over scale is the sample
  // rate. Stereo at 8000 Hz gives 32000 / 4 = 8000 blocks a second.
  h.U32(dwBlockAlign);
  h.U32(dwBlockAlign * uint32_t(m_nSampleRate));
  h.U32(0);  // start
  // PCM: the length counts sample frames of one block each, so that players see the true duration.
  h.U32(dwBlockAlign != 0 ? uint32_t(m_ullAudioBytes / dwBlockAlign) : 0);
  h.U32(0);             // suggested buffer size
  h.U32(0);             // quality
  h.U32(dwBlockAlign);  // sample size
  for (int i = 0; i < 4; ++i) h.U16(0);
  h.Code("strf");
  h.U32(18);
  // This is the tag given by SetAudioFormat; after Open alone it is AVI_AUDIO_TAG_UNSET.
  h.U16(m_usFormatTag);
  h.U16(uint16_t(m_nChannels));
  h.U32(uint32_t(m_nSampleRate));
  h.U32(uint32_t(m_nSampleRate) * dwBlockAlign);
  h.U16(uint16_t(dwBlockAlign));
  h.U16(16);  // bits per sample
  h.U16(0);   // extra size

  h.Code("LIST");
  // The list size counts the "movi" type, every chunk and the pad bytes before them.
  h.U32(m_dwMoviSize + 4);
  h.Code("movi");
  return WriteAt(0, h.Data(), h.Size());
}

// Appends one chunk: a pad byte when needed, the chunk id and size, then up to two data parts. The
// two parts let a video frame be a header plus a picture without first copying them together.
bool AVIWriter::WriteChunk(uint32_t dwId, const uint8_t* pFirst, size_t nFirst, const uint8_t* pSecond,
                           size_t nSecond, uint32_t dwIndexFlags) {
  // Once any write has failed, every later chunk is refused, which keeps the file ending at the
  // last complete chunk.
  if (!IsOpen() || m_nError != 0) return false;
  uint8_t header[9] = {};
  size_t nPad = 0;
  // The file size is odd only after a chunk of odd size, so this pad keeps every chunk header on
  // an even offset, as RIFF requires.
  if (m_ullFileSize % 2 != 0) nPad = 1;  // header[0] stays 0: the pad byte
  const size_t nHeader = nPad + 8;
  // The file after this chunk, with its index entry and the index header, a pad byte included.
  const uint64_t ullSize = uint64_t(nFirst) + nSecond;
  // Counts the worst case Close can reach: this chunk, a final pad, the idx1 header and one more
  // 16-byte entry. Staying under AVI_MAX_FILE_BYTES here means the index Close writes stays under
  // it too, and no 32-bit size wraps.
  const uint64_t ullAfter = m_ullFileSize + nHeader + ullSize + 1 + 8 + (m_index.size() + 1) * 16;
  if (ullAfter > AVI_MAX_FILE_BYTES) {
    m_nError = EFBIG;
    return false;
  }
  // The limit checked above keeps the size within 32 bits.
  const uint32_t dwSize = uint32_t(ullSize);
  PutU32(header + nPad, dwId);
  PutU32(header + nPad + 4, dwSize);
  const Extent before = CurrentExtent();
  uint64_t ullAt = m_ullFileSize;
  bool bWritten = WriteAt(ullAt, header, nHeader);
  ullAt += nHeader;
  bWritten = bWritten && (nFirst == 0 || WriteAt(ullAt, pFirst, nFirst));
  ullAt += nFirst;
  bWritten = bWritten && (nSecond == 0 || WriteAt(ullAt, pSecond, nSecond));
  if (!bWritten) {
    // Truncating to the earlier extent also removes the pad byte; the counters had not been
    // advanced yet.
    CutTo(before);  // no part of the chunk stays
    return false;
  }

  // idx1 offsets count from the "movi" type, whose 4 bytes come before the first chunk. Each later
  // offset skips the previous chunk's 8-byte header, its data and the pad after it: after a 5-byte
  // chunk at 4, the next is at 4 + 5 + 8 + 1 = 18.
  uint32_t dwOffset = 4;
  if (!m_index.empty()) {
    const IndexEntry& prev = m_index.back();
    dwOffset = prev.dwOffset + prev.dwSize + 8 + (prev.dwSize % 2);
  }
  m_index.push_back({dwId, dwIndexFlags, dwOffset, dwSize});
  // nHeader includes the pad, so m_dwMoviSize and m_ullFileSize both grow by pad, header and data.
  m_dwMoviSize += uint32_t(nHeader) + dwSize;
  m_ullFileSize += nHeader + dwSize;
  return true;
}

// The frame is counted only after its chunk is written, so a refused frame leaves the count
// unchanged.
bool AVIWriter::WriteVideoFrame(const uint8_t* pHeader, size_t nHeaderLen, const uint8_t* pData, size_t nLen,
                                bool bKey) {
  if (!WriteChunk(bKey ? ID_VIDEO_KEY : ID_VIDEO, pHeader, nHeaderLen, pData, nLen,
                  bKey ? AVI_INDEX_FLAG_KEY : 0))
    return false;
  ++m_dwVideoFrames;
  return true;
}

bool AVIWriter::WriteVideoFrame(const uint8_t* pData, size_t nLen, bool bKey) {
  return WriteVideoFrame(nullptr, 0, pData, nLen, bKey);
}

// The byte total becomes the sound stream's length in blocks when Close rewrites the header.
bool AVIWriter::WriteAudioChunk(const uint8_t* pData, size_t nLen) {
  if (!WriteChunk(ID_AUDIO, pData, nLen, nullptr, 0, AVI_INDEX_FLAG_KEY)) return false;
  ++m_dwAudioChunks;
  m_ullAudioBytes += nLen;
  return true;
}

// The order matters: pad, index, then the header with the RIFF size, then fsync and close. The
// RIFF size is the file size minus the 8 bytes of "RIFF" and the size field itself.
bool AVIWriter::Close() {
  if (!IsOpen()) return false;
  bool bWritten = true;
  if (m_ullFileSize % 2 != 0) {
    const uint8_t byPad = 0;
    bWritten = WriteAt(m_ullFileSize, &byPad, 1);
    if (bWritten) ++m_ullFileSize;
  }
  // The buffer is the 8-byte idx1 header plus 16 bytes per chunk; 3 chunks give 56 bytes.
  std::vector<uint8_t> index(8 + m_index.size() * 16);
  PutU32(index.data(), FourCC("idx1"));
  PutU32(index.data() + 4, uint32_t(m_index.size() * 16));
  for (size_t i = 0; i < m_index.size(); ++i) {
    uint8_t* p = index.data() + 8 + i * 16;
    PutU32(p, m_index[i].dwId);
    PutU32(p + 4, m_index[i].dwFlags);
    PutU32(p + 8, m_index[i].dwOffset);
    PutU32(p + 12, m_index[i].dwSize);
  }
  // A file whose index does not fit any more (a full disk) ends with its last chunk; readers find
  // the chunks without an index.
  const uint64_t ullMoviEnd = m_ullFileSize;
  // If the pad or index write fails, the file is cut back to the end of the last chunk, so the
  // RIFF size taken from m_ullFileSize still matches it.
  if (bWritten && WriteAt(m_ullFileSize, index.data(), index.size()))
    m_ullFileSize += index.size();
  else
    ::ftruncate(m_hFile, off_t(ullMoviEnd));
  // The header is rewritten even when the index failed, so the counts of the chunks that were kept
  // still reach the disk.
  bool bComplete = WriteHeader(uint32_t(m_ullFileSize - 8));
  // fsync runs even if the header failed; in that case WriteAt has already stored the errno.
  bComplete = ::fsync(m_hFile) == 0 && bComplete;
  if (!bComplete && m_nError == 0) m_nError = errno;
  // A close error counts only when everything before it succeeded; the descriptor is given up
  // either way.
  if (::close(m_hFile) != 0 && bComplete) {
    bComplete = false;
    if (m_nError == 0) m_nError = errno;
  }
  m_hFile = -1;
  // Reset clears the counts and the mark but not m_nError, which stays readable until the next
  // Open.
  Reset();
  return bComplete;
}

void AVIWriter::Reset() {
  m_dwVideoFrames = 0;
  m_dwAudioChunks = 0;
  m_ullAudioBytes = 0;
  m_dwMoviSize = 0;
  m_ullFileSize = 0;
  m_fFps = 0.0f;
  m_nWidth = m_nHeight = 0;
  m_nCodecType = 0;
  m_nChannels = m_nSampleRate = 0;
  m_usFormatTag = AVI_AUDIO_TAG_UNSET;
  m_index.clear();
  m_mark = Extent{};
}
