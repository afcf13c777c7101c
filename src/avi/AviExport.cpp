/*
 * Joins one or more camera AVI downloads into one MP4 file, copying the compressed video and
 * encoding 16-bit PCM sound to AAC with FFmpeg. ExportAviToMp4 scans every input once to learn its
 * header, first frame time, first key picture and sound. It checks that codecs and sound formats
 * agree, orders timed inputs, and takes the stream header from the first key picture. It then
 * reads each input again and drives CMp4Output: Open; for each file BeginSound, WriteVideo and
 * WriteSound, then EndSound; finally Finish and Close. The output takes the result only when
 * everything succeeded.
 */
#include "avi/AviExport.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>

#include "avi/AVIWriter.h"
#include "avi/AviReader.h"
#include "avi/ExtensionHeader.h"
#include "platform/PrivateFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
}

namespace {

constexpr AVRational MICROSECONDS = {1, 1000000};
// The MP4 file keeps each sample's duration in 31 bits of its track's time scale: the video is
// timed in milliseconds, so its frames may lie up to 24 days apart.
constexpr int VIDEO_TIME_SCALE = 1000;
// 2^31 − 1 milliseconds is about 24.8 days, the largest step WriteVideo allows between decoding
// times.
constexpr int64_t MAX_SAMPLE_STEP = INT32_MAX;
// Across a longer pause of the sound, one silent frame each hour keeps every step of the sound
// track within its 31 bits (an hour at 48 kHz is 173 million samples).
constexpr int64_t SILENCE_STEP_S = 3600;
constexpr int64_t AAC_BIT_RATE = 64000;

// FFmpeg's messages during an export: its chatter is dropped, its first error is kept, since the
// MP4 muxer reports some refused frames only in its log.
class CMuxerComplaints {
 public:
  // Only one instance may exist at a time. The callback is a plain function that finds the string
  // through the single static pointer, and the destructor clears that pointer and restores
  // FFmpeg's default callback.
  CMuxerComplaints() {
    s_pFirst = &m_szFirst;
    av_log_set_callback(&CMuxerComplaints::Log);
  }
  ~CMuxerComplaints() {
    av_log_set_callback(&av_log_default_callback);
    s_pFirst = nullptr;
  }
  CMuxerComplaints(const CMuxerComplaints&) = delete;
  CMuxerComplaints& operator=(const CMuxerComplaints&) = delete;

  // The first error FFmpeg logged, empty when none.
  const std::string& First() const { return m_szFirst; }

 private:
  static void Log(void* pClass, int nLevel, const char* szFormat, va_list args) {
    // FFmpeg's levels get less severe as the number grows, so this keeps errors and worse. Once
    // one message is stored, later ones are dropped.
    if (nLevel > AV_LOG_ERROR || s_pFirst == nullptr || !s_pFirst->empty()) return;
    char szLine[512];
    // Asks for the context prefix, which names the part of FFmpeg that logged the message; a line
    // longer than the buffer is cut off.
    int nPrefix = 1;
    av_log_format_line2(pClass, nLevel, szFormat, args, szLine, sizeof szLine, &nPrefix);
    std::string szText = szLine;
    while (!szText.empty() && (szText.back() == '\n' || szText.back() == '\r')) szText.pop_back();
    *s_pFirst = szText.empty() ? "FFmpeg error" : szText;
  }

  static inline std::string* s_pFirst = nullptr;
  std::string m_szFirst;
};

struct FileCloser {
  void operator()(FILE* p) const { std::fclose(p); }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// These codecs start each chunk with the camera header that carries the frame time.
bool HasCameraHeader(int nCodecType) { return nCodecType == AVI_CODEC_TSHD || nCodecType == AVI_CODEC_TSXD; }
// TSHD and H264 are H.264; every other type, unknown ones included, is taken as MPEG-4.
AVCodecID CodecOf(int nCodecType) {
  return nCodecType == AVI_CODEC_TSHD || nCodecType == AVI_CODEC_H264 ? AV_CODEC_ID_H264 : AV_CODEC_ID_MPEG4;
}

// A video chunk's picture and, with a camera header, its time in microseconds.
struct VideoSample {
  const uint8_t* pData = nullptr;
  size_t nLength = 0;
  std::optional<int64_t> llTimeUs;
};

// Without a camera header the whole chunk is the picture and it has no time. With one, a chunk
// that ReadExtensionTime rejects gives nothing and callers skip it. Otherwise the header's length
// is its first byte and the picture follows; a time of 12 s and 500000 µs becomes 12500000 µs.
std::optional<VideoSample> SplitVideo(const AviChunk& chunk, int nCodecType) {
  if (!HasCameraHeader(nCodecType)) return VideoSample{chunk.data.data(), chunk.data.size(), std::nullopt};
  const std::optional<ExtensionTime> time = ReadExtensionTime(chunk.data.data(), chunk.data.size());
  if (!time) return std::nullopt;
  const size_t nHeader = chunk.data[0];
  return VideoSample{chunk.data.data() + nHeader, chunk.data.size() - nHeader,
                     int64_t(time->dwSeconds) * 1000000 + time->dwMicroseconds};
}

// One input: its header, the time of its first video frame and its first key frame's picture.
struct InputFile {
  std::string szPath;
  AviFileInfo info;
  std::optional<int64_t> llFirstUs;
  std::vector<uint8_t> firstKeyPicture;
  bool bHasSound = false;
};

FilePtr OpenInput(const std::string& szPath, ExportReport& report) {
  FilePtr pFile(std::fopen(szPath.c_str(), "rb"));
  if (!pFile) {
    report = {ExportResult::MissingFile, szPath + ": " + std::strerror(errno)};
    return nullptr;
  }
  return pFile;
}

// A scan fails only when the file cannot be opened or its header is not recognised; chunks that
// cannot be split are skipped.
bool ScanInput(InputFile& input, ExportReport& report) {
  FilePtr pFile = OpenInput(input.szPath, report);
  if (!pFile) return false;
  CAviReader reader(pFile.get());
  if (!reader.ReadHeader()) {
    report = {ExportResult::NotOurs, input.szPath + ": not an AVI file of a camera download"};
    return false;
  }
  input.info = reader.Info();
  AviChunk chunk;
  while (reader.NextChunk(chunk)) {
    if (chunk.enKind == AviChunk::AUDIO) {
      // Sound counts only when there is at least one sound chunk and the header's tag is PCM, the
      // only format WriteSound decodes.
      input.bHasSound = input.bHasSound || input.info.usAudioTag == WAVE_FORMAT_PCM;
      continue;
    }
    const std::optional<VideoSample> sample = SplitVideo(chunk, input.info.nCodecType);
    if (!sample) continue;
    // The first frame that carries a time, key or not, sets the file's start, which orders the
    // files and places their sound.
    if (!input.llFirstUs && sample->llTimeUs) input.llFirstUs = sample->llTimeUs;
    if (input.firstKeyPicture.empty() && chunk.enKind == AviChunk::VIDEO_KEY)
      input.firstKeyPicture.assign(sample->pData, sample->pData + sample->nLength);
  }
  return true;
}

// The parameter sets (H.264) or the headers before the first picture (MPEG-4) of a key frame, as
// FFmpeg's own filter finds them.
std::vector<uint8_t> ExtractExtradata(AVCodecID enCodec, const std::vector<uint8_t>& picture) {
  // Every failure gives an empty result, which the caller treats as a missing stream header.
  std::vector<uint8_t> extradata;
  AVBSFContext* pBsf = nullptr;
  if (av_bsf_alloc(av_bsf_get_by_name("extract_extradata"), &pBsf) < 0) return extradata;
  pBsf->par_in->codec_id = enCodec;
  AVPacket* pPacket = av_packet_alloc();
  if (av_bsf_init(pBsf) >= 0 && av_new_packet(pPacket, int(picture.size())) >= 0) {
    std::memcpy(pPacket->data, picture.data(), picture.size());
    if (av_bsf_send_packet(pBsf, pPacket) >= 0 && av_bsf_receive_packet(pBsf, pPacket) >= 0) {
      size_t nSize = 0;
      // The filter returns the headers it found as side data of the output packet, not in its
      // payload.
      const uint8_t* pSide = av_packet_get_side_data(pPacket, AV_PKT_DATA_NEW_EXTRADATA, &nSize);
      if (pSide) extradata.assign(pSide, pSide + nSize);
    }
  }
  av_packet_free(&pPacket);
  av_bsf_free(&pBsf);
  return extradata;
}

std::string AvError(int nError) {
  char sz[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(nError, sz, sizeof sz);
  return sz;
}

// The MP4 file being written: the copied video stream and the AAC sound encoded from PCM.
class CMp4Output {
 public:
  // Frees the objects Open made; the file is closed only when avio_open opened it.
  // avformat_free_context also frees the streams and the extradata handed to them.
  ~CMp4Output() {
    av_packet_free(&m_pPacket);
    av_frame_free(&m_pFrame);
    avcodec_free_context(&m_pEncoder);
    if (m_pContext && m_pContext->pb) avio_closep(&m_pContext->pb);
    avformat_free_context(m_pContext);
  }

  bool Open(const std::string& szPath, const InputFile& first, const std::vector<uint8_t>& extradata,
            bool bSound, std::string& szError);
  // Video frame at a time in microseconds from the start, shown for llDurationUs (so that the last
  // frame keeps its place in the file's edit list).
  bool WriteVideo(const VideoSample& sample, int64_t llTimeUs, int64_t llDurationUs, bool bKey);
  // A file's sound begins at llStartUs; the PCM follows until EndSound.
  bool BeginSound(int64_t llStartUs);
  bool WriteSound(const std::vector<uint8_t>& pcm);
  bool EndSound();
  bool Finish();
  // Closes the file; false when its last bytes could not be written.
  bool Close();
  uint32_t AudioPackets() const { return m_dwAudioPackets; }
  const std::string& Error() const { return m_szError; }
  // The last failure as the export's result: the muxer refusing a frame, or the file not written.
  ExportReport Failure() const {
    return {m_bMuxerRefused ? ExportResult::MuxFailed : ExportResult::WriteFailed, m_szError};
  }

 private:
  bool EncodeFrame(bool bFlush);
  bool Fail(const std::string& szWhat, int nError) {
    m_szError = szWhat + ": " + AvError(nError);
    return false;
  }
  // A failure with no I/O error pending on the file counts as the muxer refusing the data; an I/O
  // error makes Failure report WriteFailed instead.
  bool MuxerFail(const std::string& szWhat, int nError) {
    m_bMuxerRefused = m_pContext->pb == nullptr || m_pContext->pb->error == 0;
    return Fail(szWhat, nError);
  }

  AVFormatContext* m_pContext = nullptr;
  AVStream* m_pVideo = nullptr;
  AVStream* m_pAudio = nullptr;
  AVCodecContext* m_pEncoder = nullptr;
  AVFrame* m_pFrame = nullptr;
  AVPacket* m_pPacket = av_packet_alloc();
  // Holds the last decoding time written, so each new one can be pushed past it.
  int64_t m_llLastVideoDts = AV_NOPTS_VALUE;  // in the video stream's time base
  // Holds where the next encoder frame starts on the sound track.
  int64_t m_llNextSamplePts = 0;              // in samples
  std::vector<float> m_pending;               // interleaved samples waiting for a full encoder frame
  uint32_t m_dwAudioPackets = 0;
  std::string m_szError;
  bool m_bMuxerRefused = false;
};

// Streams must be added and configured before avio_open and avformat_write_header, which writes
// the start of the file from them. The video is given a microsecond time base, the timescale
// option asks for milliseconds, and avformat_write_header may replace time_base, so the writers
// read it back each time.
bool CMp4Output::Open(const std::string& szPath, const InputFile& first,
                      const std::vector<uint8_t>& extradata, bool bSound, std::string& szError) {
  int nRet = avformat_alloc_output_context2(&m_pContext, nullptr, "mp4", szPath.c_str());
  if (nRet < 0) return szError = "mp4 muxer: " + AvError(nRet), false;
  m_pVideo = avformat_new_stream(m_pContext, nullptr);
  m_pVideo->time_base = MICROSECONDS;
  AVCodecParameters* pVideo = m_pVideo->codecpar;
  pVideo->codec_type = AVMEDIA_TYPE_VIDEO;
  pVideo->codec_id = CodecOf(first.info.nCodecType);
  pVideo->width = int(first.info.dwWidth);
  pVideo->height = int(first.info.dwHeight);
  // av_mallocz zeroes the padding FFmpeg requires after extradata; codecpar owns the buffer from
  // here.
  pVideo->extradata = static_cast<uint8_t*>(av_mallocz(extradata.size() + AV_INPUT_BUFFER_PADDING_SIZE));
  std::memcpy(pVideo->extradata, extradata.data(), extradata.size());
  pVideo->extradata_size = int(extradata.size());
  if (bSound) {
    const AVCodec* pAac = avcodec_find_encoder(AV_CODEC_ID_AAC);
    m_pEncoder = pAac ? avcodec_alloc_context3(pAac) : nullptr;
    if (!m_pEncoder) return szError = "no AAC encoder", false;
    // The caller has copied the rate and channels of the input that has sound into this info.
    m_pEncoder->sample_rate = int(first.info.dwSampleRate);
    av_channel_layout_default(&m_pEncoder->ch_layout, first.info.usChannels);
    m_pEncoder->sample_fmt = AV_SAMPLE_FMT_FLTP;
    m_pEncoder->bit_rate = AAC_BIT_RATE;
    m_pEncoder->time_base = {1, m_pEncoder->sample_rate};
    // With this flag the encoder puts its configuration in extradata, which
    // avcodec_parameters_from_context copies to the sound stream.
    if (m_pContext->oformat->flags & AVFMT_GLOBALHEADER) m_pEncoder->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if ((nRet = avcodec_open2(m_pEncoder, pAac, nullptr)) < 0)
      return szError = "AAC encoder: " + AvError(nRet), false;
    // The sound stream is created only after the encoder has opened, so its parameters include the
    // encoder's frame size and extradata.
    m_pAudio = avformat_new_stream(m_pContext, nullptr);
    m_pAudio->time_base = m_pEncoder->time_base;
    avcodec_parameters_from_context(m_pAudio->codecpar, m_pEncoder);
    m_pFrame = av_frame_alloc();
  }
  if ((nRet = avio_open(&m_pContext->pb, szPath.c_str(), AVIO_FLAG_WRITE)) < 0)
    return szError = szPath + ": " + AvError(nRet), false;
  AVDictionary* pOptions = nullptr;
  av_dict_set_int(&pOptions, "video_track_timescale", VIDEO_TIME_SCALE, 0);
  nRet = avformat_write_header(m_pContext, &pOptions);
  av_dict_free(&pOptions);
  if (nRet < 0) return szError = "mp4 header: " + AvError(nRet), false;
  return true;
}

bool CMp4Output::WriteVideo(const VideoSample& sample, int64_t llTimeUs, int64_t llDurationUs, bool bKey) {
  // Decoding order must advance even where the camera's clock repeats a time.
  const int64_t llTime = av_rescale_q(llTimeUs, MICROSECONDS, m_pVideo->time_base);
  // A repeated or earlier camera time is pushed one tick past the last: two frames both at 1000 ms
  // get 1000 and 1001.
  const int64_t llDts = m_llLastVideoDts == AV_NOPTS_VALUE ? llTime : std::max(llTime, m_llLastVideoDts + 1);
  // The step is measured in the video time base, so a gap beyond INT32_MAX ticks is refused and
  // reported as the muxer's refusal.
  if (m_llLastVideoDts != AV_NOPTS_VALUE && llDts - m_llLastVideoDts > MAX_SAMPLE_STEP) {
    m_szError = "frames more than 24 days apart cannot be kept in one MP4 file: export them separately";
    m_bMuxerRefused = true;
    return false;
  }
  m_llLastVideoDts = llDts;
  int nRet = av_new_packet(m_pPacket, int(sample.nLength));
  if (nRet < 0) return Fail("video packet", nRet);
  std::memcpy(m_pPacket->data, sample.pData, sample.nLength);
  // Presentation time equals decoding time, so frames are never shown out of decoding order.
  m_pPacket->pts = m_pPacket->dts = llDts;
  // Each frame lasts the input's frame interval, which keeps the last frame on screen that long.
  m_pPacket->duration = av_rescale_q(llDurationUs, MICROSECONDS, m_pVideo->time_base);
  m_pPacket->stream_index = m_pVideo->index;
  if (bKey) m_pPacket->flags |= AV_PKT_FLAG_KEY;
  // av_interleaved_write_frame takes the packet's data and leaves the packet blank for reuse.
  if ((nRet = av_interleaved_write_frame(m_pContext, m_pPacket)) < 0) return MuxerFail("video frame", nRet);
  return true;
}

// Without an encoder there is no sound track and nothing to align.
bool CMp4Output::BeginSound(int64_t llStartUs) {
  if (!m_pEncoder) return true;
  // This is the file's start in samples: 2 s at 8000 Hz is 16000.
  const int64_t llStart = av_rescale_q(llStartUs, MICROSECONDS, m_pEncoder->time_base);
  const int64_t llStep = SILENCE_STEP_S * m_pEncoder->sample_rate;
  const size_t nFrameSamples = size_t(m_pEncoder->frame_size) * size_t(m_pEncoder->ch_layout.nb_channels);
  // This runs only once sound has been written. A gap wider than an hour gets one silent frame per
  // hour: with a gap of 2.5 h, frames go at about +1 h and +2 h, and the next sound starts at the
  // new start.
  while (m_dwAudioPackets > 0 && llStart - m_llNextSamplePts > llStep) {
    m_llNextSamplePts += llStep;
    // m_pending is empty here, since EndSound used it all at the end of the previous file.
    m_pending.assign(nFrameSamples, 0.0f);
    if (!EncodeFrame(false)) return false;
  }
  // Sound never moves back: a file that starts before the previous sound ended continues right
  // after it.
  m_llNextSamplePts = std::max(m_llNextSamplePts, llStart);
  return true;
}

bool CMp4Output::WriteSound(const std::vector<uint8_t>& pcm) {
  if (!m_pEncoder) return true;
  // Each byte pair is a little-endian signed 16-bit sample scaled to −1..1, so bytes 00 80 give
  // −32768 / 32768 = −1.0. An odd last byte is left out.
  for (size_t i = 0; i + 1 < pcm.size(); i += 2)
    m_pending.push_back(float(int16_t(pcm[i] | pcm[i + 1] << 8)) / 32768.0f);
  const size_t nFrameSamples = size_t(m_pEncoder->frame_size) * size_t(m_pEncoder->ch_layout.nb_channels);
  // Every full frame is encoded now; the rest waits for the next chunk of the same file.
  while (m_pending.size() >= nFrameSamples)
    if (!EncodeFrame(false)) return false;
  return true;
}

// The rest of a file's sound, made up to a whole encoder frame with silence.
bool CMp4Output::EndSound() {
  // Nothing stays pending afterwards, so the next file's BeginSound starts from an empty buffer.
  if (!m_pEncoder || m_pending.empty()) return true;
  m_pending.resize(size_t(m_pEncoder->frame_size) * size_t(m_pEncoder->ch_layout.nb_channels), 0.0f);
  return EncodeFrame(false);
}

// Turns the first frame_size interleaved samples of m_pending into a planar float frame, or with
// bFlush asks the encoder for what it still holds. Every packet the encoder returns then goes to
// the muxer.
bool CMp4Output::EncodeFrame(bool bFlush) {
  int nRet = 0;
  if (bFlush) {
    nRet = avcodec_send_frame(m_pEncoder, nullptr);
  } else {
    const int nChannels = m_pEncoder->ch_layout.nb_channels;
    av_frame_unref(m_pFrame);
    m_pFrame->format = m_pEncoder->sample_fmt;
    m_pFrame->nb_samples = m_pEncoder->frame_size;
    av_channel_layout_copy(&m_pFrame->ch_layout, &m_pEncoder->ch_layout);
    m_pFrame->sample_rate = m_pEncoder->sample_rate;
    if ((nRet = av_frame_get_buffer(m_pFrame, 0)) < 0) return Fail("sound frame", nRet);
    // De-interleaves: sample i of channel c sits at i × channels + c, so the right channel of
    // stereo takes indices 1, 3, 5 and on.
    for (int c = 0; c < nChannels; ++c) {
      auto* pPlane = reinterpret_cast<float*>(m_pFrame->extended_data[c]);
      for (int i = 0; i < m_pFrame->nb_samples; ++i) pPlane[i] = m_pending[size_t(i * nChannels + c)];
    }
    m_pending.erase(m_pending.begin(), m_pending.begin() + m_pFrame->nb_samples * nChannels);
    // Frames follow one another without gaps from the position BeginSound set.
    m_pFrame->pts = m_llNextSamplePts;
    m_llNextSamplePts += m_pFrame->nb_samples;
    nRet = avcodec_send_frame(m_pEncoder, m_pFrame);
  }
  if (nRet < 0) return Fail("AAC encoder", nRet);
  while ((nRet = avcodec_receive_packet(m_pEncoder, m_pPacket)) >= 0) {
    // The stream's time base may differ from the encoder's after avformat_write_header, so
    // timestamps are rescaled.
    av_packet_rescale_ts(m_pPacket, m_pEncoder->time_base, m_pAudio->time_base);
    m_pPacket->stream_index = m_pAudio->index;
    if ((nRet = av_interleaved_write_frame(m_pContext, m_pPacket)) < 0)
      return MuxerFail("sound packet", nRet);
    ++m_dwAudioPackets;
  }
  // EAGAIN means the encoder wants more input and EOF means it is drained after a flush; both end
  // the loop normally.
  return nRet == AVERROR(EAGAIN) || nRet == AVERROR_EOF ? true : Fail("AAC encoder", nRet);
}

// Drains the encoder's delayed packets before the trailer completes the MP4 file.
bool CMp4Output::Finish() {
  if (m_pEncoder && !EncodeFrame(true)) return false;
  const int nRet = av_write_trailer(m_pContext);
  return nRet < 0 ? MuxerFail("mp4 trailer", nRet) : true;
}

// Flushes first so that a buffered write error shows in pb->error, and reports that error ahead of
// the close result.
bool CMp4Output::Close() {
  AVIOContext* pIo = m_pContext->pb;
  avio_flush(pIo);
  const int nError = pIo->error;
  const int nRet = avio_closep(&m_pContext->pb);
  if (nError < 0) return Fail("write", nError);
  return nRet < 0 ? Fail("close", nRet) : true;
}

// The error_code form returns false instead of throwing, including when a path does not exist yet,
// as the output usually does not.
bool IsSameFile(const std::string& szA, const std::string& szB) {
  std::error_code error;
  return std::filesystem::equivalent(szA, szB, error);
}

}  // namespace

// Stops at the first problem and returns it. On success the report holds the frame and packet
// counts and the start time of the last frame.
ExportReport ExportAviToMp4(const std::vector<std::string>& inputs, const std::string& szOutput) {
  ExportReport report;
  if (inputs.empty()) return {ExportResult::Nothing, "no input file"};
  std::vector<InputFile> files;
  for (const std::string& szPath : inputs) {
    // Comparing file identity also catches one file reached through two different paths.
    if (IsSameFile(szPath, szOutput))
      return {ExportResult::NotOurs, szOutput + ": it is one of the input files"};
    for (const InputFile& earlier : files)
      if (IsSameFile(szPath, earlier.szPath))
        return {ExportResult::NotOurs, szPath + ": given twice (as " + earlier.szPath + ")"};
    // Each file is scanned as soon as it is added, so an unreadable input stops the export before
    // any output exists.
    files.push_back({szPath, {}, std::nullopt, {}, false});
    if (!ScanInput(files.back(), report)) return report;
  }
  // The codec comes from the first file as given, before any reordering. Files need only map to
  // the same FFmpeg codec, so MPEG-4 with and without the camera header can be mixed.
  const AVCodecID enCodec = CodecOf(files.front().info.nCodecType);
  // The sound's format comes from the first file that has sound; the others must share it.
  const auto sound = std::find_if(files.begin(), files.end(), [](const InputFile& f) { return f.bHasSound; });
  const bool bSound = sound != files.end();
  for (const InputFile& file : files) {
    if (CodecOf(file.info.nCodecType) != enCodec)
      return {ExportResult::NotOurs,
              file.szPath + ": its video codec differs from " + files.front().szPath + "'s"};
    if (file.bHasSound && (file.info.dwSampleRate != sound->info.dwSampleRate ||
                           file.info.usChannels != sound->info.usChannels))
      return {ExportResult::NotOurs, file.szPath + ": its sound format differs from " + sound->szPath + "'s"};
  }
  // When no file has sound the info is empty, and the rate and channels passed to Open stay zero.
  const AviFileInfo soundInfo = bSound ? sound->info : AviFileInfo{};
  // Files with frame times in time order; files without keep their place.
  const bool bTimed =
      std::all_of(files.begin(), files.end(), [](const InputFile& f) { return f.llFirstUs.has_value(); });
  // stable_sort keeps the given order between files with the same first time. When any file lacks
  // a time, no file moves.
  if (bTimed)
    std::stable_sort(files.begin(), files.end(),
                     [](const InputFile& a, const InputFile& b) { return *a.llFirstUs < *b.llFirstUs; });
  const auto firstKey =
      std::find_if(files.begin(), files.end(), [](const InputFile& f) { return !f.firstKeyPicture.empty(); });
  if (firstKey == files.end()) return {ExportResult::Nothing, "the files hold no key frame"};
  // The stream header of the first key frame, after sorting, serves the whole MP4 file.
  const std::vector<uint8_t> extradata = ExtractExtradata(enCodec, firstKey->firstKeyPicture);
  if (extradata.empty())
    return {ExportResult::NotOurs, firstKey->szPath + ": no stream header in the first key frame"};
  // The video part of this info comes from that key frame's file and the sound part from the first
  // file with sound.
  InputFile header = *firstKey;
  header.info.dwSampleRate = soundInfo.dwSampleRate;
  header.info.usChannels = soundInfo.usChannels;

  // Installed only now, so messages from scanning and from the extradata filter go to FFmpeg's
  // usual log. Declared before temporary and output, it outlives both and also hears their
  // cleanup.
  const CMuxerComplaints complaints;
  // Written under a temporary name beside the output, which it takes only when complete.
  CTemporaryFile temporary(szOutput);
  if (temporary.Path().empty())
    return {ExportResult::WriteFailed, szOutput + ": " + std::strerror(temporary.Error())};
  CMp4Output output;
  if (!output.Open(temporary.Path(), header, extradata, bSound, report.szMessage))
    return {ExportResult::WriteFailed, report.szMessage};
  // Timed files are placed relative to the earliest first time: after sorting, a file starting 90
  // s after the first begins at 90000000 µs.
  const int64_t llOriginUs = bTimed ? *files.front().llFirstUs : 0;
  int64_t llClockUs = 0;  // files without times follow each other frame by frame
  int64_t llLastUs = 0;
  bool bStarted = false;  // the copy starts at the first key frame
  for (const InputFile& file : files) {
    ExportReport openReport;
    FilePtr pFile = OpenInput(file.szPath, openReport);
    if (!pFile) return openReport;
    CAviReader reader(pFile.get());
    // ScanInput has already accepted this header, so the result is not checked again.
    reader.ReadHeader();
    // A file with times starts its sound at its first frame's time; one without starts where the
    // previous frame's interval ended.
    if (!output.BeginSound(file.llFirstUs ? *file.llFirstUs - llOriginUs : llClockUs))
      return output.Failure();
    AviChunk chunk;
    while (reader.NextChunk(chunk)) {
      if (chunk.enKind == AviChunk::AUDIO) {
        // Sound is written even before the first key frame, while video frames are still being
        // dropped.
        if (file.bHasSound && !output.WriteSound(chunk.data)) return output.Failure();
        continue;
      }
      const std::optional<VideoSample> sample = SplitVideo(chunk, file.info.nCodecType);
      if (!sample) continue;
      // Frames before the export's first key frame are dropped; from then on every splittable
      // frame is copied.
      bStarted = bStarted || chunk.enKind == AviChunk::VIDEO_KEY;
      if (!bStarted) continue;
      const int64_t llTimeUs = sample->llTimeUs ? *sample->llTimeUs - llOriginUs : llClockUs;
      // The interval is at least 1 µs, so the clock always moves forward. At 66666 µs per frame,
      // untimed frames land at 0, 66666 and 133332.
      const int64_t llFrameUs = std::max<int64_t>(file.info.dwFrameUs, 1);
      llClockUs = llTimeUs + llFrameUs;
      if (!output.WriteVideo(*sample, llTimeUs, llFrameUs, chunk.enKind == AviChunk::VIDEO_KEY))
        return output.Failure();
      llLastUs = llTimeUs;
      ++report.dwVideoFrames;
    }
    if (!output.EndSound()) return output.Failure();
  }
  if (!output.Finish()) return output.Failure();
  if (!output.Close()) return {ExportResult::WriteFailed, szOutput + ": " + output.Error()};
  // A logged error fails the export even when every call succeeded, and the temporary file is not
  // kept.
  if (!complaints.First().empty()) return {ExportResult::MuxFailed, complaints.First()};
  if (!temporary.Keep())
    return {ExportResult::WriteFailed, szOutput + ": " + std::strerror(temporary.Error())};
  report.dwAudioPackets = output.AudioPackets();
  // This is the start of the last frame, not the end of its display.
  report.llDurationUs = llLastUs;
  return report;
}
