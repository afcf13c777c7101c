#pragma once
// The AVI layer as its users see it: an object that turns camera frames into AVI files, and the
// events it raises to its owner.
#include <cstddef>
#include <cstdint>
#include <string>

// Raised by the AVI layer to the object that created it.
class IAVIEvents {
 public:
  // The open file should end here: the next frame starts a new file.
  virtual void NeedReCreateFile() = 0;
  virtual void OnError(int nErrorId) = 0;
  virtual ~IAVIEvents() = default;
};

enum AviVideoMode : int {
  AVI_MODE_MPEG4 = 1,
  AVI_MODE_H264 = 2,
};

constexpr uint32_t AVI_DEFAULT_MAX_FILE_MB = 500;
constexpr uint32_t AVI_DEFAULT_MAX_DURATION_S = 1800;

class IKXOAVI {
 public:
  // Opens the file. Width, height and frame rate may be -1 (not known yet). With bRaw the camera's
  // extension header is stripped from each video frame; without it the header is rebuilt with the
  // title.
  virtual bool Create(const std::string& szPath, const std::u16string& szTitle, bool bRaw, int nMode,
                      int nWidth, int nHeight, int nFps) = 0;
  // Applies the current sound format to the open file.
  virtual bool ResetAudioFormat() = 0;
  // A video frame beginning with the camera's extension header; ucSubSeq 0 marks a key frame.
  virtual bool WriteVideoData(const uint8_t* pData, size_t nLength, uint16_t usSeq, uint8_t ucSubSeq) = 0;
  // One AAC frame in ADTS framing; it is written as PCM. False when nothing was written.
  virtual bool WriteAudioData(const uint8_t* pData, size_t nLength, uint16_t usSeq) = 0;
  virtual bool IsOpen() const = 0;
  // errno of the first failed create or write, 0 when none; a failed file takes no more chunks.
  virtual int WriteError() const = 0;
  // Remembers the end of the open file; RollBackToMark cuts the file back to it (to its start when
  // no mark was set).
  virtual void SetMark() = 0;
  virtual bool RollBackToMark() = 0;
  // Finishes and closes the open file: true when it is complete on the disk.
  virtual bool Finish() = 0;
  virtual void SetMaxFileSize(uint32_t dwMegabytes) = 0;
  virtual void SetMaxDuration(uint32_t dwSeconds) = 0;
  virtual ~IKXOAVI() = default;
};

// The events receiver must outlive the object.
IKXOAVI* CreateIKXOAVI(IAVIEvents* pEvents);
// Finishes and closes the open file.
void DestroyIKXOAVI(IKXOAVI* pAvi);
