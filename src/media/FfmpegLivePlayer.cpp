/*
 * Plays an RTSP address with FFmpeg on a thread of its own. Run tries UDP and then TCP, and for
 * each transport opens a fresh CStream again and again until one brings data or that transport's
 * time runs out. A CStream owns the demuxer, the decoders and the sound converter of one
 * connection. Its Pump reads packets, and Decode hands each picture to OnPicture and each sound
 * frame, through Resample, to OnSound. Statistics and the last picture are shared with the
 * caller's thread under m_mutex, while the abort flag and the volume are atomics; Stop joins the
 * thread, so Play, Stop and the destructor wait until the connection sees the abort.
 */
#include "media/FfmpegLivePlayer.h"

#include <algorithm>
#include <chrono>
#include <vector>

#include "log/DebugLog.h"
#include "media/FfmpegLog.h"
#include "media/PngSnapshot.h"
#include "media/SteadyClock.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

namespace {

// Returns an opened decoder, or null when the codec has no decoder or when allocation, the
// parameter copy or opening fails; the caller owns the context.
AVCodecContext* OpenDecoder(const AVStream& stream) {
  const AVCodec* pCodec = avcodec_find_decoder(stream.codecpar->codec_id);
  AVCodecContext* pContext = pCodec ? avcodec_alloc_context3(pCodec) : nullptr;
  if (!pContext) return nullptr;
  if (avcodec_parameters_to_context(pContext, stream.codecpar) < 0) {
    avcodec_free_context(&pContext);
    return nullptr;
  }
  // The decoder then reads packet timestamps in the stream's time base, which Decode later
  // rescales.
  pContext->pkt_timebase = stream.time_base;
  // Slice threads only: frame threads would hold pictures back.
  pContext->thread_count = 0;
  pContext->thread_type = FF_THREAD_SLICE;
  pContext->flags |= AV_CODEC_FLAG_LOW_DELAY;
  // On failure the context is freed and the pointer set to null, so null is returned.
  if (avcodec_open2(pContext, pCodec, nullptr) < 0) avcodec_free_context(&pContext);
  return pContext;
}

}  // namespace

// One connection over one transport: the demuxer, the decoders of the best video and sound
// streams, and the sound converter.
class CFfmpegLivePlayer::CStream {
 public:
  // Without data by the deadline the connection gives up.
  CStream(CFfmpegLivePlayer& player, int64_t llDeadlineUs) : m_player(player), m_llDeadlineUs(llDeadlineUs) {}
  // Each free call takes the member's address and accepts a null member, so a CStream whose Open
  // failed partway goes through the same teardown.
  ~CStream() {
    avcodec_free_context(&m_pVideo);
    avcodec_free_context(&m_pAudio);
    swr_free(&m_pResampler);
    av_frame_free(&m_pFrame);
    avformat_close_input(&m_pFormat);
  }
  CStream(const CStream&) = delete;
  CStream& operator=(const CStream&) = delete;

  // True once the connection is open and at least one of the best video and sound streams has a
  // working decoder; on false the destructor still releases what was allocated.
  bool Open(const std::string& szUrl, const char* pszTransport) {
    m_pFormat = avformat_alloc_context();
    m_pFrame = av_frame_alloc();
    if (!m_pFormat || !m_pFrame) return false;
    // The callback is installed before avformat_open_input, so opening, probing and reading all
    // stop on abort or when the first-data deadline passes.
    m_pFormat->interrupt_callback = {&CStream::Interrupted, this};
    AVDictionary* pOptions = nullptr;
    av_dict_set(&pOptions, "rtsp_transport", pszTransport, 0);
    // Only the protocols of an RTSP session: a server's answer cannot redirect the player to files
    // or other protocols.
    av_dict_set(&pOptions, "protocol_whitelist", "rtsp,rtp,udp,tcp", 0);
    // BUFFER_US is 300,000 µs of demuxing delay.
    av_dict_set_int(&pOptions, "max_delay", BUFFER_US, 0);
    av_dict_set_int(&pOptions, "timeout", 5000000, 0);
    // 2 << 20 is 2,097,152 bytes.
    av_dict_set_int(&pOptions, "buffer_size", 2 << 20, 0);
    // This takes effect only when CodecsKnown is false; otherwise the limits set below replace it.
    av_dict_set_int(&pOptions, "analyzeduration", ANALYZE_UNKNOWN_US, 0);
    const int nOpened = avformat_open_input(&m_pFormat, szUrl.c_str(), nullptr, &pOptions);
    av_dict_free(&pOptions);
    if (nOpened < 0) return false;  // the context is freed on failure
    if (CodecsKnown()) {
      // The description names every codec and brings its parameters: the decoders need no
      // probing, and the packets probing would hold back (up to the frame-rate estimate's 20
      // pictures) reach them at once.
      m_pFormat->probesize = 32;
      m_pFormat->max_analyze_duration = 0;
      m_pFormat->fps_probe_size = 0;
    }
    if (avformat_find_stream_info(m_pFormat, nullptr) < 0) return false;
    m_nVideo = av_find_best_stream(m_pFormat, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    m_nAudio = av_find_best_stream(m_pFormat, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
    // A negative index means the stream type is absent, so that decoder stays null and Pump skips
    // its packets.
    if (m_nVideo >= 0) m_pVideo = OpenDecoder(*m_pFormat->streams[m_nVideo]);
    if (m_nAudio >= 0) m_pAudio = OpenDecoder(*m_pFormat->streams[m_nAudio]);
    return m_pVideo || m_pAudio;
  }

  // Reads and decodes until the stream ends, fails or the player stops.
  void Pump() {
    AVPacket* pPacket = av_packet_alloc();
    // Reading ends on end of stream, on a read error, or when Interrupted returns non-zero.
    while (pPacket && av_read_frame(m_pFormat, pPacket) >= 0) {
      // Any packet counts as data: the first-data deadline no longer interrupts this connection,
      // and Run will not retry.
      m_bGotData = true;
      {
        std::lock_guard lock(m_player.m_mutex);
        m_player.m_stats.ulBytes += uint64_t(pPacket->size);
      }
      if (pPacket->stream_index == m_nVideo && m_pVideo)
        Decode(*m_pVideo, *pPacket, m_pFormat->streams[m_nVideo]->time_base, true);
      else if (pPacket->stream_index == m_nAudio && m_pAudio)
        Decode(*m_pAudio, *pPacket, m_pFormat->streams[m_nAudio]->time_base, false);
      av_packet_unref(pPacket);
    }
    av_packet_free(&pPacket);
  }

  bool GotData() const { return m_bGotData; }

 private:
  // True only when the description has at least one stream and names a codec for every stream.
  bool CodecsKnown() const {
    if (m_pFormat->nb_streams == 0) return false;
    for (unsigned i = 0; i < m_pFormat->nb_streams; ++i)
      if (m_pFormat->streams[i]->codecpar->codec_id == AV_CODEC_ID_NONE) return false;
    return true;
  }

  // A non-zero result ends FFmpeg's blocking call: on abort at any time, or on the deadline only
  // while no packet has arrived.
  static int Interrupted(void* pOpaque) {
    const auto* pThis = static_cast<const CStream*>(pOpaque);
    return pThis->m_player.IsAborted() || (!pThis->m_bGotData && SteadyNowUs() > pThis->m_llDeadlineUs);
  }

  // Sends one packet and drains every frame the decoder has ready. A refused packet counts as one
  // error, and the drain still runs. The mutex is taken once per packet, and only when errors
  // occurred.
  void Decode(AVCodecContext& decoder, const AVPacket& packet, AVRational timeBase, bool bVideo) {
    uint32_t dwErrors = avcodec_send_packet(&decoder, &packet) < 0 ? 1 : 0;
    for (;;) {
      const int nResult = avcodec_receive_frame(&decoder, m_pFrame);
      if (nResult == AVERROR(EAGAIN) || nResult == AVERROR_EOF) break;
      if (nResult < 0) {
        ++dwErrors;
        break;
      }
      // Rescales to microseconds: at a 90 kHz time base, 180,000 becomes 2,000,000 µs.
      if (m_pFrame->best_effort_timestamp != AV_NOPTS_VALUE)
        m_pFrame->pts = av_rescale_q(m_pFrame->best_effort_timestamp, timeBase, {1, 1000000});
      if (bVideo)
        m_player.OnPicture(*m_pFrame);
      else if (!Resample(*m_pFrame))
        ++dwErrors;
      av_frame_unref(m_pFrame);
    }
    if (dwErrors) {
      std::lock_guard lock(m_player.m_mutex);
      m_player.m_stats.dwDecodeErrors += dwErrors;
    }
  }

  // To interleaved 16-bit samples at the stream's own rate and channels.
  bool Resample(const AVFrame& frame) {
    const int nChannels = frame.ch_layout.nb_channels;
    if (nChannels <= 0 || frame.sample_rate <= 0) return false;
    // The converter is built from the first frame's layout, rate and format and is kept for the
    // whole connection.
    if (!m_pResampler) {
      AVChannelLayout layout{};
      if (av_channel_layout_copy(&layout, &frame.ch_layout) < 0) return false;
      const bool bReady =
          swr_alloc_set_opts2(&m_pResampler, &layout, AV_SAMPLE_FMT_S16, frame.sample_rate, &layout,
                              AVSampleFormat(frame.format), frame.sample_rate, 0, nullptr) >= 0 &&
          swr_init(m_pResampler) >= 0;
      av_channel_layout_uninit(&layout);
      if (!bReady) return false;
    }
    // Room for every input sample plus 64 per channel for samples the converter may hold back:
    // 1,024 stereo samples give 2,176 slots, that is 1,088 per channel.
    m_pcm.resize(size_t(frame.nb_samples) * size_t(nChannels) + 64 * size_t(nChannels));
    uint8_t* pOut[1] = {reinterpret_cast<uint8_t*>(m_pcm.data())};
    // The output capacity is given in samples per channel.
    const int nOut = swr_convert(m_pResampler, pOut, int(m_pcm.size()) / nChannels,
                                 const_cast<const uint8_t**>(frame.extended_data), frame.nb_samples);
    if (nOut < 0) return false;
    m_player.OnSound(m_pcm.data(), size_t(nOut), uint32_t(frame.sample_rate), uint32_t(nChannels));
    return true;
  }

  CFfmpegLivePlayer& m_player;
  // Steady-clock microseconds after which Interrupted gives up while m_bGotData is still false.
  const int64_t m_llDeadlineUs;
  bool m_bGotData = false;
  AVFormatContext* m_pFormat = nullptr;
  AVCodecContext* m_pVideo = nullptr;
  AVCodecContext* m_pAudio = nullptr;
  int m_nVideo = -1, m_nAudio = -1;
  SwrContext* m_pResampler = nullptr;
  AVFrame* m_pFrame = nullptr;
  // Reused buffer of converted sound; it is valid during the OnSound call.
  std::vector<int16_t> m_pcm;
};

// Sets up the log route and FFmpeg networking before any connection opens.
CFfmpegLivePlayer::CFfmpegLivePlayer(const LivePlayerOutputs& outputs) : m_outputs(outputs) {
  InstallFfmpegLog();
  avformat_network_init();
}

// Stop comes first because the thread may still write m_pLastPicture.
CFfmpegLivePlayer::~CFfmpegLivePlayer() {
  Stop();
  av_frame_free(&m_pLastPicture);
}

// Always returns true: a failure to connect happens later on the thread and shows only as no
// pictures.
bool CFfmpegLivePlayer::Play(const std::string& szUrl) {
  // Stop leaves the abort flag set, so the flag is cleared only after the join; otherwise the new
  // thread would quit at once.
  Stop();
  m_bAbort = false;
  {
    std::lock_guard lock(m_mutex);
    m_stats = {};
    av_frame_free(&m_pLastPicture);
  }
  m_thread = std::thread(&CFfmpegLivePlayer::Run, this, szUrl);
  return true;
}

// Does nothing when no thread was started or it has already been joined.
void CFfmpegLivePlayer::Stop() {
  if (!m_thread.joinable()) return;
  m_bAbort = true;
  m_thread.join();
}

// Once a connection has delivered data, its end also ends Run, and no reconnect follows.
void CFfmpegLivePlayer::Run(std::string szUrl) {
  struct Attempt {
    const char* pszTransport;
    int nFirstDataMs;
  };
  // UDP gets 3,000 ms and TCP gets 10,000 ms. TCP is tried only when UDP brought no data and no
  // abort came.
  for (const Attempt attempt : {Attempt{"udp", UDP_FIRST_DATA_MS}, Attempt{"tcp", TCP_FIRST_DATA_MS}}) {
    // A server may refuse a new session while it still tears down the last one: ask again until
    // the attempt's time is up.
    const int64_t llDeadlineUs = SteadyNowUs() + int64_t(attempt.nFirstDataMs) * 1000;
    bool bGotData = false;
    while (!bGotData && !IsAborted() && SteadyNowUs() < llDeadlineUs) {
      CStream stream(*this, llDeadlineUs);
      if (stream.Open(szUrl, attempt.pszTransport)) {
        {
          std::lock_guard lock(m_mutex);
          m_stats.szTransport = attempt.pszTransport;
        }
        VLOG(4, "CFfmpegLivePlayer::Run: %s over %s", szUrl.c_str(), attempt.pszTransport);
        stream.Pump();
      }
      bGotData = stream.GotData();
      // RETRY_PAUSE_MS / 50 gives 10 naps of 50 ms, so an abort is noticed within about 50 ms.
      for (int i = 0; i < RETRY_PAUSE_MS / 50 && !bGotData && !IsAborted(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    if (bGotData || IsAborted()) break;
    VLOG(2, "CFfmpegLivePlayer::Run: no data from %s over %s", szUrl.c_str(), attempt.pszTransport);
  }
  VLOG(4, "CFfmpegLivePlayer::Run: end of %s", szUrl.c_str());
}

// Conversion runs outside the lock because only this thread uses the converter. A failed
// conversion counts as a decode error, and the sink hears nothing.
void CFfmpegLivePlayer::OnPicture(AVFrame& frame) {
  ConvertedPicture converted;
  const bool bConverted = m_converter.Convert(frame, converted);
  {
    // Kept before the sink hears of the picture, so a snapshot asked for at once finds it.
    std::lock_guard lock(m_mutex);
    if (!bConverted) {
      ++m_stats.dwDecodeErrors;
      return;
    }
    if (++m_stats.dwPictures == 1) VLOG(4, "CFfmpegLivePlayer::OnPicture: first picture decoded");
    // The kept picture is a new reference to the decoder's buffers, not a copy of the pixels.
    if (!m_pLastPicture) m_pLastPicture = av_frame_alloc();
    if (m_pLastPicture) {
      av_frame_unref(m_pLastPicture);
      av_frame_ref(m_pLastPicture, &frame);
    }
  }
  // The sink is called outside the lock, so a slow sink does not hold up GetStats or Snapshot.
  if (m_outputs.pFrameSink)
    m_outputs.pFrameSink->OnVideoPicture(
        {converted.nWidth, converted.nHeight, converted.nStride, converted.pPixels, frame.pts});
}

// Samples are counted even when no PCM callback is set.
void CFfmpegLivePlayer::OnSound(const int16_t* pSamples, size_t nFrames, uint32_t nRate, uint32_t nChannels) {
  {
    std::lock_guard lock(m_mutex);
    m_stats.dwAudioFrames += uint32_t(nFrames);
  }
  if (!m_outputs.fnPcm) return;
  const int nVolume = m_nVolume;
  m_scaled.resize(nFrames * nChannels);
  // Scaling is linear in int arithmetic: at volume 50, a sample of 1,000 becomes 500.
  for (size_t i = 0; i < m_scaled.size(); ++i) m_scaled[i] = int16_t(pSamples[i] * nVolume / 100);
  m_outputs.fnPcm(m_scaled.data(), nFrames, nRate, nChannels);
}

bool CFfmpegLivePlayer::SetVolume(int nVolume) {
  // Values outside the range are clamped: 150 plays at 100, and -5 mutes.
  m_nVolume = std::clamp(nVolume, 0, 100);
  return IsPlaying();
}

bool CFfmpegLivePlayer::Snapshot(const std::string& szPath) {
  AVFrame* pPicture = nullptr;
  {
    std::lock_guard lock(m_mutex);
    // The clone is taken under the lock, so the PNG is written outside it while the player thread
    // goes on replacing m_pLastPicture.
    if (m_pLastPicture && m_pLastPicture->buf[0]) pPicture = av_frame_clone(m_pLastPicture);
  }
  if (!pPicture) return false;
  const bool bSaved = WritePngSnapshot(*pPicture, PictureAdjust{}, szPath);
  av_frame_free(&pPicture);
  return bSaved;
}

// Returns a copy whose fields are consistent with each other, because every update holds the same
// mutex.
LivePlayerStats CFfmpegLivePlayer::GetStats() const {
  std::lock_guard lock(m_mutex);
  return m_stats;
}
