#pragma once
// Writes one AVI (RIFF) file with plain file I/O: a fixed header of one video and one sound stream,
// the "movi" list of chunks, and the "idx1" index. The header is written with zero counts when the
// file opens and written again with the final counts when it closes.
//
// Every write is checked. A chunk that cannot be written completely is cut off again and the
// writer refuses every later chunk; the file then closes holding exactly the chunks written before.
// A mark lets the owner cut the file back to an earlier point (whole seconds of a download). No
// chunk takes the file to AVI_MAX_FILE_BYTES, so no 32-bit size or offset ever wraps.
#include <cstdint>
#include <string>
#include <vector>

// Video codec types and their four-character codes (stream handler and bitmap compression).
enum AviCodecType : int {
  AVI_CODEC_XVID = 0,  // MPEG-4, camera header stripped
  AVI_CODEC_TSXD = 1,  // MPEG-4 with the camera header
  AVI_CODEC_TSHD = 2,  // H.264 with the camera header
  AVI_CODEC_H264 = 3,  // H.264, camera header stripped
};
const char* AviCodecCode(int nCodecType);

constexpr uint16_t WAVE_FORMAT_PCM = 1;
constexpr uint16_t AVI_AUDIO_TAG_UNSET = 0x31;
constexpr uint32_t AVI_HEADER_BYTES = 326;  // up to the first chunk of the "movi" list
constexpr uint32_t AVI_INDEX_FLAG_KEY = 0x10;
// Largest file, index included: RIFF sizes and index offsets stay well inside 32 bits.
constexpr uint64_t AVI_MAX_FILE_BYTES = uint64_t(2) << 30;

class AVIWriter {
 public:
  AVIWriter() = default;
  ~AVIWriter();
  AVIWriter(const AVIWriter&) = delete;
  AVIWriter& operator=(const AVIWriter&) = delete;

  // 0, or -1 when the file cannot be opened for writing (Error tells why). An existing file is
  // replaced; a symbolic link is not followed.
  int Open(const std::string& szPath, int nWidth, int nHeight, float fFps, int nChannels, int nSampleRate,
           int nCodecType);
  bool IsOpen() const { return m_hFile >= 0; }
  void SetVideoSize(int nWidth, int nHeight);
  void SetAudioFormat(uint16_t usFormatTag, int nChannels, int nSampleRate);
  void SetFrameRate(float fFps) { m_fFps = fFps; }
  // A video chunk made of the header and the data, or of the data alone.
  bool WriteVideoFrame(const uint8_t* pHeader, size_t nHeaderLen, const uint8_t* pData, size_t nLen,
                       bool bKey);
  bool WriteVideoFrame(const uint8_t* pData, size_t nLen, bool bKey);
  bool WriteAudioChunk(const uint8_t* pData, size_t nLen);
  uint64_t GetFileSize() const { return m_ullFileSize; }
  uint32_t GetVideoFrames() const { return m_dwVideoFrames; }
  uint32_t GetAudioChunks() const { return m_dwAudioChunks; }
  // errno of the first write that failed since Open, 0 when none.
  int Error() const { return m_nError; }
  // Remembers the current end of the file for RollBack.
  void SetMark();
  // Cuts the file back to the mark (to the header when none was set); false when it cannot be cut.
  bool RollBack();
  // Writes the index and the final header, flushes the file to the disk and closes it. True when the
  // file is complete on the disk (an index that does not fit any more is left out); false when it
  // may not be, or when no file was open.
  bool Close();

 private:
  struct IndexEntry {
    uint32_t dwId;
    uint32_t dwFlags;
    uint32_t dwOffset;
    uint32_t dwSize;
  };
  // What the file holds at a point.
  struct Extent {
    uint64_t ullFileSize = 0;
    uint32_t dwMoviSize = 0;
    uint32_t dwVideoFrames = 0;
    uint32_t dwAudioChunks = 0;
    uint64_t ullAudioBytes = 0;
    size_t nIndexEntries = 0;
  };

  bool WriteChunk(uint32_t dwId, const uint8_t* pFirst, size_t nFirst, const uint8_t* pSecond, size_t nSecond,
                  uint32_t dwIndexFlags);
  bool WriteHeader(uint32_t dwRiffSize);
  // Writes all bytes at the offset; on failure records errno.
  bool WriteAt(uint64_t ullOffset, const uint8_t* pData, size_t nLen);
  Extent CurrentExtent() const;
  bool CutTo(const Extent& extent);
  void Reset();

  int m_hFile = -1;
  int m_nError = 0;
  Extent m_mark;
  uint32_t m_dwVideoFrames = 0;
  uint32_t m_dwAudioChunks = 0;
  uint64_t m_ullAudioBytes = 0;
  uint32_t m_dwMoviSize = 0;  // data of the "movi" list after its type, pad bytes included
  uint64_t m_ullFileSize = 0;
  float m_fFps = 0.0f;
  int m_nWidth = 0;
  int m_nHeight = 0;
  int m_nCodecType = 0;
  int m_nChannels = 0;
  int m_nSampleRate = 0;
  uint16_t m_usFormatTag = AVI_AUDIO_TAG_UNSET;
  std::vector<IndexEntry> m_index;
};
