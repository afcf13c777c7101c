#pragma once
// Writes the pictures of a camera's own video stream to a file as the camera encoded them: the
// payload of each frame without its extension header, which gives an Annex B H.264 or an MPEG-4
// part 2 elementary stream.
#include <cstdint>
#include <cstdio>
#include <string>

#include "media/MediaFrame.h"

class CElementaryStreamWriter {
 public:
  CElementaryStreamWriter() = default;
  ~CElementaryStreamWriter() { Close(); }
  CElementaryStreamWriter(const CElementaryStreamWriter&) = delete;
  CElementaryStreamWriter& operator=(const CElementaryStreamWriter&) = delete;

  bool Open(const std::string& szPath);
  // Appends the frame's picture; false after a write error or for a frame whose extension header
  // does not fit in it.
  bool Write(const MediaFrame& frame);
  bool Close();

  uint32_t Frames() const { return m_dwFrames; }
  uint64_t Bytes() const { return m_ullBytes; }

 private:
  FILE* m_pFile = nullptr;
  bool m_bFailed = false;
  uint32_t m_dwFrames = 0;
  uint64_t m_ullBytes = 0;
};
