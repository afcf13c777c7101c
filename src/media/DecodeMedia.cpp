/*
 * Parses the 8-byte header of a camera media frame into a MediaFrame and points the frame at the
 * payload that follows, inside the caller's buffer. Video of the two extension modes has its
 * extension words rewritten in place in host order. The first piece of a picture (sub-sequence 0)
 * is also searched for its picture size.
 */
#include "media/DecodeMedia.h"

#include <cstring>

#include "log/DebugLog.h"
#include "media/PictureSize.h"
#include "net/Packet.h"

namespace {

enum MediaMode : uint8_t {
  MODE_MPEG4 = 0x11,
  MODE_MPEG4_B = 0x31,
  MODE_MPEG4_EXT = 0x51,
  MODE_H264_EXT = 0x61,
  MODE_AUDIO_GSM = 0x21,
  MODE_AUDIO_AAC = 0x71,
  MODE_AUDIO_ULAW = 0x81,
};

constexpr uint32_t kHeaderBytes = 8;
constexpr uint32_t kDefaultWidth = 720;
constexpr uint32_t kDefaultHeight = 576;

// The two big-endian words at bytes 2-5 and 6-9 of the extension header, in host order.
void ConvertExtensionWords(uint8_t* pExtension, uint32_t nLength) {
  // Both words are read before either is stored back, so the reads still see the original
  // big-endian bytes.
  CPacket extension(static_cast<const uint8_t*>(pExtension), nLength);
  extension.Skip(2);
  const uint32_t dwFirst = extension.ReadU32();
  const uint32_t dwSecond = extension.ReadU32();
  std::memcpy(pExtension + 2, &dwFirst, sizeof dwFirst);
  std::memcpy(pExtension + 6, &dwSecond, sizeof dwSecond);
}

void ReadPictureSize(uint8_t byMode, const uint8_t* pPayload, uint32_t nPayload, MediaFrame& frame) {
  // The defaults are set first, so they stand unless the size reader overwrites them.
  frame.ulWidth = kDefaultWidth;
  frame.ulHeight = kDefaultHeight;
  // With an extension header the picture data follows it; its first byte is its length.
  const uint32_t nSkip = frame.byExtension != 0 ? pPayload[0] : 0;
  // A length byte at or past the payload's end leaves nothing to read. Example: an extension
  // length of 12 in a 100-byte payload leaves 88 bytes from offset 12.
  const uint32_t nAvailable = nSkip < nPayload ? nPayload - nSkip : 0;
  if (byMode == MODE_H264_EXT)
    ReadH264PictureSize(pPayload + nSkip, nAvailable, frame.ulWidth, frame.ulHeight);
  else
    ReadMpeg4PictureSize(pPayload + nSkip, nAvailable, frame.ulWidth, frame.ulHeight);
}

}  // namespace

bool DecodeMedia(uint8_t* pData, uint32_t nLength, MediaFrame& frame) {
  CPacket packet(static_cast<const uint8_t*>(pData), nLength);
  const uint8_t byType = packet.ReadU8();
  // The high nibble and bit 0 select the mode, with bit 0 forced on. Example: type 0x6A gives mode
  // 0x61 (H.264 with extension), and for that video mode 0x0A is kept in byLowNibble.
  const uint8_t byMode = (byType & 0xF1) | 0x01;
  // Reset first, so no field of a frame decoded earlier survives into this one.
  frame = MediaFrame{};
  switch (byMode) {
    case MODE_MPEG4:
    case MODE_MPEG4_B:
    case MODE_MPEG4_EXT:
    case MODE_H264_EXT:
      frame.byKind = byMode == MODE_H264_EXT ? MEDIA_VIDEO_H264 : MEDIA_VIDEO_MPEG4;
      frame.ucSubSeq = packet.ReadU8();
      frame.usSeq = packet.ReadU16();
      break;
    case MODE_AUDIO_GSM:
      frame.byKind = MEDIA_AUDIO_GSM;
      packet.Skip(1);
      frame.usSeq = packet.ReadU8();
      // The GSM sequence is sent low byte first.
      frame.usSeq = uint16_t(frame.usSeq | packet.ReadU8() << 8);
      break;
    case MODE_AUDIO_AAC:
    case MODE_AUDIO_ULAW:
      frame.byKind = byMode == MODE_AUDIO_AAC ? MEDIA_AUDIO_AAC : MEDIA_AUDIO_ULAW;
      packet.Skip(1);
      frame.usSeq = packet.ReadU16();
      break;
    default:
      VLOG(1, "CEngMedia::DecodeMedia: Invalid Media type mode:%d, type:%d", byMode, byType);
      return false;
  }
  frame.ulCameraID = packet.ReadRaw32();
  frame.pData = pData + kHeaderBytes;
  frame.ulLen = nLength - kHeaderBytes;
  if (frame.IsAudio()) return true;

  if (byMode == MODE_MPEG4_EXT || byMode == MODE_H264_EXT) {
    ConvertExtensionWords(pData + kHeaderBytes, frame.ulLen);
    frame.byExtension = 1;
  }
  if (frame.ucSubSeq == 0) ReadPictureSize(byMode, frame.pData, frame.ulLen, frame);
  if (byMode != MODE_MPEG4) frame.byLowNibble = byType & 0x0F;
  return true;
}
