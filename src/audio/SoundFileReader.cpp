/*
 * Decodes the best audio stream of a file with FFmpeg and resamples all of it into one buffer of
 * interleaved 16-bit PCM at the requested rate and channel count. The deleters let unique_ptr free
 * each FFmpeg object on every early return; packets are read and decoded in a loop, each frame
 * converted on the spot, and at the end both the decoder and the resampler are flushed so no
 * trailing sound is lost.
 */
#include "audio/SoundFileReader.h"

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libswresample/swresample.h>
}

namespace {
// FFmpeg's free functions take a pointer to the pointer, so each deleter passes the address of its
// own copy.
struct FormatCloser {
  void operator()(AVFormatContext* p) const { avformat_close_input(&p); }
};
struct CodecFreer {
  void operator()(AVCodecContext* p) const { avcodec_free_context(&p); }
};
struct FrameFreer {
  void operator()(AVFrame* p) const { av_frame_free(&p); }
};
struct PacketFreer {
  void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct ResamplerFreer {
  void operator()(SwrContext* p) const { swr_free(&p); }
};

std::string AvError(int nError) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(nError, text, sizeof text);
  return text;
}

// Converts one decoded frame (or, with a null frame, what the resampler still holds) and appends it.
bool AppendConverted(SwrContext& resampler, const AVFrame* pFrame, const PcmFormat& format,
                     std::vector<uint8_t>& pcm) {
  const int nIn = pFrame ? pFrame->nb_samples : 0;
  // nMax is an upper bound; the buffer grows by that much and is cut back to what swr_convert
  // wrote, e.g. 200 frames of 2 bytes reserve 400 bytes and 186 written leave 372.
  const int nMax = swr_get_out_samples(&resampler, nIn);
  if (nMax < 0) return false;
  if (nMax == 0) return true;
  const size_t nStart = pcm.size();
  pcm.resize(nStart + size_t(nMax) * format.BlockAlign());
  uint8_t* pOut = pcm.data() + nStart;
  const int nOut = swr_convert(&resampler, &pOut, nMax,
                               pFrame ? const_cast<const uint8_t**>(pFrame->extended_data) : nullptr, nIn);
  if (nOut < 0) return false;
  pcm.resize(nStart + size_t(nOut) * format.BlockAlign());
  return true;
}
}  // namespace

bool ReadSoundFile(const std::string& szPath, const PcmFormat& format, std::vector<uint8_t>& pcm,
                   std::string& szError) {
  // On a later failure pcm keeps whatever had been converted before it.
  pcm.clear();
  // The resampler output is fixed to signed 16-bit samples, so other widths are refused.
  if (!format.IsValid() || format.usBitsPerSample != 16) {
    szError = "unsupported output format";
    return false;
  }
  AVFormatContext* pRawInput = nullptr;
  if (int nError = avformat_open_input(&pRawInput, szPath.c_str(), nullptr, nullptr); nError < 0) {
    szError = szPath + ": " + AvError(nError);
    return false;
  }
  std::unique_ptr<AVFormatContext, FormatCloser> pInput(pRawInput);
  if (int nError = avformat_find_stream_info(pInput.get(), nullptr); nError < 0) {
    szError = szPath + ": " + AvError(nError);
    return false;
  }
  const AVCodec* pCodec = nullptr;
  const int nStream = av_find_best_stream(pInput.get(), AVMEDIA_TYPE_AUDIO, -1, -1, &pCodec, 0);
  if (nStream < 0 || pCodec == nullptr) {
    szError = szPath + ": no audio stream";
    return false;
  }
  std::unique_ptr<AVCodecContext, CodecFreer> pDecoder(avcodec_alloc_context3(pCodec));
  if (!pDecoder || avcodec_parameters_to_context(pDecoder.get(), pInput->streams[nStream]->codecpar) < 0 ||
      avcodec_open2(pDecoder.get(), pCodec, nullptr) < 0) {
    szError = szPath + ": cannot open the audio decoder";
    return false;
  }
  // A layout without order is given the default one for its channel count, so the resampler
  // receives a usable layout.
  if (pDecoder->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
    av_channel_layout_default(&pDecoder->ch_layout, pDecoder->ch_layout.nb_channels);

  AVChannelLayout outLayout;
  av_channel_layout_default(&outLayout, format.usChannels);
  SwrContext* pRawResampler = nullptr;
  if (swr_alloc_set_opts2(&pRawResampler, &outLayout, AV_SAMPLE_FMT_S16, int(format.ulSampleRate),
                          &pDecoder->ch_layout, pDecoder->sample_fmt, pDecoder->sample_rate, 0,
                          nullptr) < 0) {
    szError = szPath + ": cannot convert its sound";
    return false;
  }
  std::unique_ptr<SwrContext, ResamplerFreer> pResampler(pRawResampler);
  if (swr_init(pResampler.get()) < 0) {
    szError = szPath + ": cannot convert its sound";
    return false;
  }

  std::unique_ptr<AVPacket, PacketFreer> pPacket(av_packet_alloc());
  std::unique_ptr<AVFrame, FrameFreer> pFrame(av_frame_alloc());
  auto drain = [&]() {
    while (avcodec_receive_frame(pDecoder.get(), pFrame.get()) >= 0) {
      const bool bOk = AppendConverted(*pResampler, pFrame.get(), format, pcm);
      av_frame_unref(pFrame.get());
      if (!bOk) return false;
    }
    return true;
  };
  while (av_read_frame(pInput.get(), pPacket.get()) >= 0) {
    bool bOk = true;
    // Packets of other streams are skipped, and a packet the decoder refuses is skipped without
    // failing the read.
    if (pPacket->stream_index == nStream && avcodec_send_packet(pDecoder.get(), pPacket.get()) >= 0)
      bOk = drain();
    av_packet_unref(pPacket.get());
    if (!bOk) {
      szError = szPath + ": cannot convert its sound";
      return false;
    }
  }
  // A null packet puts the decoder into draining; the second drain takes its last frames, and the
  // null-frame conversion empties the samples the resampler still holds.
  avcodec_send_packet(pDecoder.get(), nullptr);
  if (!drain() || !AppendConverted(*pResampler, nullptr, format, pcm)) {
    szError = szPath + ": cannot convert its sound";
    return false;
  }
  return true;
}
