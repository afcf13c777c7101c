#pragma once
// The process-wide media filter: media is wanted while a camera is selected or a download runs,
// and a complete frame is kept when it belongs to the selected camera (live frames: camera id at
// offset 4; playback frames behind their 12-byte prefix: offset 16) or to a camera being
// downloaded (download datagrams: offset 24).
#include <cstdint>

#include "net/MediaFilter.h"

class IDeviceManager;
class IDownloadRecordManager;

class CMediaDataValid final : public IMediaFilter {
 public:
  // pDownloads may be null: then nothing is downloading.
  CMediaDataValid(const IDeviceManager& devices, const IDownloadRecordManager* pDownloads)
      : m_devices(devices), m_pDownloads(pDownloads) {}

  bool IsNeedMediaData() const override;
  bool IsValidMediaData(const uint8_t* pFrame, int nLength) const override;

 private:
  const IDeviceManager& m_devices;
  const IDownloadRecordManager* m_pDownloads;
};

// The filter of the current application context.
CMediaDataValid& GetMediaDataValid();
