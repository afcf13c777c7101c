#pragma once
// Writes the frames of one downloaded record range into AVI files in the camera's download folder.
// A file is named after its first frame's time while it is written (yymmddhhmmss.avi) and renamed
// to "first-last.avi" (yymmddhhmmss-yymmddhhmmss.avi) when it is closed, once it is on the disk.
//
// When a file cannot be created or written (a full disk, a folder that cannot be written), the
// writer fails for good: the open file is cut back to the last mark (whole seconds), closed and
// named by the last video frame it holds, and every later frame is refused. A file that cannot be
// finished on the disk keeps its first-frame name, which a later download does not count.
#include <cstdint>
#include <memory>
#include <string>

#include "avi/IKXOAVI.h"
#include "media/DownloadFrame.h"

class CDownloadRecordAVI : public IAVIEvents {
 public:
  // Record times of the range; the folder ends with '/'.
  CDownloadRecordAVI(uint32_t dwStartTimeSec, uint32_t dwEndTimeSec, std::string szFileDir);
  ~CDownloadRecordAVI() override;  // closes and names the open file
  CDownloadRecordAVI(const CDownloadRecordAVI&) = delete;
  CDownloadRecordAVI& operator=(const CDownloadRecordAVI&) = delete;

  bool FeedMediaData(const DownloadFrame& frame);
  uint32_t GetEndTime() const { return m_dwEndTimeSec; }
  bool IsFileOpen() const { return m_pIAvi != nullptr; }
  // Every frame fed so far is to be kept when a later write fails.
  void SetMark();
  // Closes and names the open file; the next frame opens a new one.
  void Close();
  // errno of the failure that stopped the writer, 0 while it writes.
  int WriteError() const { return m_nWriteError; }

  void NeedReCreateFile() override;
  void OnError(int nErrorId) override;

  // The AVI layer's limits for each new file.
  static constexpr uint32_t MAX_FILE_MB = 100;
  static constexpr uint32_t MAX_DURATION_S = 65535;

 private:
  struct AviDeleter {
    void operator()(IKXOAVI* p) const { DestroyIKXOAVI(p); }
  };

  bool WriteVideoData(const DownloadFrame& frame);
  bool WriteAudioData(const DownloadFrame& frame);
  bool CreateAviFile(const DownloadFrame& frame);
  void CloseAviFile();
  // After a write returned false: when the file failed, cuts it back to the mark and closes it.
  void CheckWriteError();
  void Fail(int nError);

  uint32_t m_dwStartTimeSec;
  uint32_t m_dwEndTimeSec;
  std::string m_szFileDir;
  std::unique_ptr<IKXOAVI, AviDeleter> m_pIAvi;
  int m_nFileMode = AVI_MODE_H264;  // video mode of the open file
  uint32_t m_dwFirstTime = 0;       // record time of the open file's first frame
  uint32_t m_dwLastVideoTime = 0;   // record time of the last video frame written
  uint32_t m_dwMarkVideoTime = 0;   // m_dwLastVideoTime at the mark
  int m_nWriteError = 0;
};
