// The key-frame size reader on camera bytes: the first byte chooses the codec (MPEG-4, H.264,
// H.265), the rest is the key frame as it follows the extension header.
#include <cstddef>
#include <cstdint>

#include "media/KeyFrameSize.h"

extern "C" {
#include <libavutil/log.h>
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 1) return 0;
  av_log_set_level(AV_LOG_QUIET);  // the parsers complain loudly about broken input
  static const AVCodecID s_codecs[] = {AV_CODEC_ID_MPEG4, AV_CODEC_ID_H264, AV_CODEC_ID_HEVC};
  uint32_t nWidth = 720, nHeight = 576;
  ReadKeyFrameSize(s_codecs[pData[0] % 3], pData + 1, nSize - 1, nWidth, nHeight);
  return 0;
}
