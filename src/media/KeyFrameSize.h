#pragma once
// The picture size a key frame announces in the stream header at its start (MPEG-4 video object
// layer, H.264 or H.265 parameter sets), read by FFmpeg's stream parser.
#include <cstddef>
#include <cstdint>

extern "C" {
#include <libavcodec/codec_id.h>
}

// Width and height are in-out: a size the parser does not find leaves them as the caller set them.
void ReadKeyFrameSize(AVCodecID enCodec, const uint8_t* pData, size_t nLen, uint32_t& nWidth,
                      uint32_t& nHeight);
