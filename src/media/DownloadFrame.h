#pragma once
// One frame of an SD-card download as the media engine hands it to the download manager: the
// decoded frame, the two record words of its sub-packet and the raw media frame.
#include <cstdint>

#include "media/MediaFrame.h"

// Media type of a downloaded frame for the file writer.
enum DownloadMediaType : uint8_t {
  DOWNLOAD_MEDIA_AUDIO = 1,  // kinds 0 and 1
  DOWNLOAD_MEDIA_VIDEO = 3,
  DOWNLOAD_MEDIA_ULAW = 4,  // kind 2
};

struct DownloadFrame : MediaFrame {
  uint32_t dwRecordTime = 0;          // first record word: the frame's record time
  uint32_t dwRecordWord2 = 0;         // second record word, passed on as received
  uint8_t byMediaType = 0;            // DownloadMediaType
  const uint8_t* pRawData = nullptr;  // the media frame from its type byte
  uint32_t ulRawLen = 0;
};

inline uint8_t DownloadMediaTypeOf(uint8_t byKind) {
  if (byKind == MEDIA_AUDIO_GSM || byKind == MEDIA_AUDIO_AAC) return DOWNLOAD_MEDIA_AUDIO;
  return byKind == MEDIA_AUDIO_ULAW ? DOWNLOAD_MEDIA_ULAW : DOWNLOAD_MEDIA_VIDEO;
}
