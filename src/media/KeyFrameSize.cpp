/*
 * Reads a picture size from one key frame by running FFmpeg's parser for the codec once over a
 * zero-padded copy that it treats as one complete frame.
 */
#include "media/KeyFrameSize.h"

#include <climits>
#include <memory>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

struct ParserClose {
  void operator()(AVCodecParserContext* p) const { av_parser_close(p); }
};
struct CodecContextFree {
  void operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
};

}  // namespace

void ReadKeyFrameSize(AVCodecID enCodec, const uint8_t* pData, size_t nLen, uint32_t& nWidth,
                      uint32_t& nHeight) {
  // The bound keeps int(nLen) and the padded length within int range.
  if (!pData || nLen == 0 || nLen > INT_MAX - AV_INPUT_BUFFER_PADDING_SIZE) return;
  std::unique_ptr<AVCodecParserContext, ParserClose> pParser(av_parser_init(enCodec));
  std::unique_ptr<AVCodecContext, CodecContextFree> pContext(avcodec_alloc_context3(nullptr));
  if (!pParser || !pContext) return;
  pContext->codec_type = AVMEDIA_TYPE_VIDEO;
  pContext->codec_id = enCodec;
  pParser->flags |= PARSER_FLAG_COMPLETE_FRAMES;
  // The parsers may read a little past the end of what they are given.
  std::vector<uint8_t> padded(pData, pData + nLen);
  // The resize fills the padding with zero bytes.
  padded.resize(nLen + AV_INPUT_BUFFER_PADDING_SIZE);
  uint8_t* pOut = nullptr;
  int nOut = 0;
  av_parser_parse2(pParser.get(), pContext.get(), &pOut, &nOut, padded.data(), int(nLen), AV_NOPTS_VALUE,
                   AV_NOPTS_VALUE, 0);
  // The parser's own size comes first; the codec context is the fallback.
  const int nFoundWidth = pParser->width > 0 ? pParser->width : pContext->width;
  const int nFoundHeight = pParser->height > 0 ? pParser->height : pContext->height;
  // When neither source gives a positive size, the caller's values stay unchanged.
  if (nFoundWidth > 0 && nFoundHeight > 0) {
    nWidth = uint32_t(nFoundWidth);
    nHeight = uint32_t(nFoundHeight);
  }
}
