#pragma once
// One frame of a camera's own media stream as the media engine decodes it from the wire. The data
// pointer refers into the receive buffer and is valid only during the call that carries the frame.
#include <cstdint>

enum MediaKind : uint8_t {
  MEDIA_AUDIO_GSM = 0,
  MEDIA_AUDIO_AAC = 1,
  MEDIA_AUDIO_ULAW = 2,
  MEDIA_VIDEO_MPEG4 = 3,
  MEDIA_VIDEO_H264 = 4,
};

struct MediaFrame {
  const uint8_t* pData = nullptr;  // payload: byte 8 of the frame (the extension header, if any)
  uint32_t ulLen = 0;              // payload length
  uint32_t ulCameraID = 0;         // the sending camera's id, as stored
  uint16_t usSeq = 0;
  uint8_t ucSubSeq = 0;  // 0: first frame of a group of pictures
  uint32_t ulWidth = 0;  // picture size of a key frame, else 0
  uint32_t ulHeight = 0;
  uint8_t byKind = 0;              // MediaKind
  uint8_t byLowNibble = 0;         // type byte & 0x0F for modes 0x31, 0x51 and 0x61, else 0
  uint8_t byExtension = 0;         // 1: the payload begins with the extension header
  uint32_t uLastDatagramTick = 0;  // loop tick of the frame's last datagram, for the decode delay

  bool IsAudio() const { return byKind <= MEDIA_AUDIO_ULAW; }
};
