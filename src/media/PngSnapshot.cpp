/*
 * Saves a picture as PNG in three steps, each failing with a log line. A fresh RGB24 converter
 * applies the adjustment, FFmpeg's PNG encoder turns the pixels into one packet, and the packet is
 * written to a temporary file that is kept only when everything succeeded.
 */
#include "media/PngSnapshot.h"

#include <cstdio>
#include <memory>

#include "log/DebugLog.h"
#include "media/PictureConverter.h"
#include "platform/PrivateFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// These are deleters for unique_ptr, so the codec context and packet are released on every return
// path.
struct CodecContextFree {
  void operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
};
struct PacketFree {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};

bool EncodePng(const ConvertedPicture& picture, AVPacket& packet) {
  const AVCodec* pCodec = avcodec_find_encoder(AV_CODEC_ID_PNG);
  if (!pCodec) return false;
  std::unique_ptr<AVCodecContext, CodecContextFree> pContext(avcodec_alloc_context3(pCodec));
  if (!pContext) return false;
  pContext->width = int(picture.nWidth);
  pContext->height = int(picture.nHeight);
  pContext->pix_fmt = AV_PIX_FMT_RGB24;
  // Encoders refuse to open without a time base.
  pContext->time_base = {1, 25};
  if (avcodec_open2(pContext.get(), pCodec, nullptr) < 0) return false;
  AVFrame* pFrame = av_frame_alloc();
  if (!pFrame) return false;
  pFrame->format = AV_PIX_FMT_RGB24;
  pFrame->width = pContext->width;
  pFrame->height = pContext->height;
  // The frame only borrows the converter's pixels; they stay owned by the converter, which lives
  // until WritePngSnapshot returns.
  pFrame->data[0] = const_cast<uint8_t*>(picture.pPixels);
  pFrame->linesize[0] = int(picture.nStride);
  const bool bSent = avcodec_send_frame(pContext.get(), pFrame) >= 0;
  av_frame_free(&pFrame);
  // One frame is sent and one packet taken, with no flush; a failed send skips the receive.
  return bSent && avcodec_receive_packet(pContext.get(), &packet) >= 0;
}

bool WriteWhole(const std::string& szPath, const AVPacket& packet) {
  CTemporaryFile temporary(szPath);
  if (temporary.Path().empty()) return false;
  FILE* pFile = OpenPrivateFile(temporary.Path());
  if (!pFile) return false;
  const bool bWritten = std::fwrite(packet.data, 1, size_t(packet.size), pFile) == size_t(packet.size);
  // The file is closed before Keep, and Keep runs only when the close and the full write both
  // succeeded.
  return std::fclose(pFile) == 0 && bWritten && temporary.Keep();
}

}  // namespace

bool WritePngSnapshot(const AVFrame& frame, const PictureAdjust& adjust, const std::string& szPath) {
  CPictureConverter converter(AV_PIX_FMT_RGB24);
  converter.SetAdjust(adjust);
  ConvertedPicture picture;
  if (!converter.Convert(frame, picture)) {
    VLOG(1, "WritePngSnapshot: cannot convert the picture, format:%d", frame.format);
    return false;
  }
  std::unique_ptr<AVPacket, PacketFree> pPacket(av_packet_alloc());
  if (!pPacket || !EncodePng(picture, *pPacket)) {
    VLOG(1, "WritePngSnapshot: PNG encoding failed, %ux%u", picture.nWidth, picture.nHeight);
    return false;
  }
  if (!WriteWhole(szPath, *pPacket)) {
    VLOG(1, "WritePngSnapshot: cannot write %s", szPath.c_str());
    return false;
  }
  VLOG(4, "WritePngSnapshot: %s %ux%u", szPath.c_str(), picture.nWidth, picture.nHeight);
  return true;
}
