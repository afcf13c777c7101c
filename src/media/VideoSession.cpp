/*
 * Decodes a camera's video on its own thread. The loop thread calls AddBuffer for each frame. A
 * key frame (sub-sequence 0) determines the codec and picture size and restarts the decoder when
 * they change; later frames of the group are accepted only in consecutive order. Accepted frames
 * are copied into a bounded queue shared with the decoding thread. DecodeLoop takes them one at a
 * time for Decode, and Deliver converts each picture for the sink and records statistics and the
 * last picture, all under m_mutex. Stop must join the thread before the decoder context is freed.
 */
#include "media/VideoSession.h"

#include <algorithm>
#include <chrono>

#include "log/DebugLog.h"
#include "media/FfmpegLog.h"
#include "media/KeyFrameSize.h"
#include "media/PngSnapshot.h"
#include "media/SteadyClock.h"

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

// H.265 parameter sets (types 32-34 with layer 0, temporal id 1) at the first start code;
// anything else behind the extension header is taken as H.264.
AVCodecID CodecOfExtendedKeyFrame(const uint8_t* p, size_t nLen) {
  // Only the first 8 offsets are scanned, and i + 4 < nLen keeps p[i + 4] in range; with nLen 5
  // only offset 0 is tried.
  for (size_t i = 0; i + 4 < nLen && i < 8; ++i) {
    if (p[i] == 0 && p[i + 1] == 0 && p[i + 2] == 1) {
      const uint8_t byType = (p[i + 3] >> 1) & 0x3F;
      // Example: 00 00 01 40 01 gives type (0x40 >> 1) & 0x3F = 32, so HEVC; 00 00 01 67 gives
      // type 51, so H.264.
      const bool bHevc = (p[i + 3] & 0x80) == 0 && byType >= 32 && byType <= 34 && p[i + 4] == 0x01;
      return bHevc ? AV_CODEC_ID_HEVC : AV_CODEC_ID_H264;
    }
  }
  return AV_CODEC_ID_H264;
}

}  // namespace

CVideoSession::CVideoSession(IFrameSink& sink, int nDecodeThreads)
    : m_sink(sink), m_nDecodeThreads(std::max(1, nDecodeThreads)) {
  InstallFfmpegLog();
}

CVideoSession::~CVideoSession() {
  Stop();
  // Freed after Stop has joined the thread, which is the only writer of the last picture.
  av_frame_free(&m_pLastPicture);
}

bool CVideoSession::StartSession(uint32_t nWidth, uint32_t nHeight) {
  Stop();
  m_nWidth = nWidth;
  m_nHeight = nHeight;
  const AVCodec* pCodec = avcodec_find_decoder(m_enNextCodec);
  m_pDecoder = pCodec ? avcodec_alloc_context3(pCodec) : nullptr;
  if (!m_pDecoder) {
    VLOG(1, "CVideoSession::StartSession: no decoder for codec %d", int(m_enNextCodec));
    return false;
  }
  m_pDecoder->thread_count = m_nDecodeThreads;
  m_pDecoder->flags |= AV_CODEC_FLAG_LOW_DELAY;  // cameras send no B-frames: show each picture at once
  if (avcodec_open2(m_pDecoder, pCodec, nullptr) < 0) {
    VLOG(1, "CVideoSession::StartSession: cannot open the %s decoder", pCodec->name);
    avcodec_free_context(&m_pDecoder);
    return false;
  }
  m_enCodec = m_enNextCodec;
  {
    std::lock_guard lock(m_mutex);
    // Reset before the thread starts; left set, the new thread would exit at once.
    m_bStopping = false;
  }
  m_usLastSeq = 0;
  m_nLastSubSeq = 0;
  m_bSkipToKey = false;
  m_thread = std::thread(&CVideoSession::DecodeLoop, this);
  m_bRunning = true;
  VLOG(4, "CVideoSession::StartSession: %s %ux%u", pCodec->name, nWidth, nHeight);
  return true;
}

void CVideoSession::Stop() {
  if (m_thread.joinable()) {
    {
      std::lock_guard lock(m_mutex);
      m_bStopping = true;
      // The queue is emptied so the woken thread stops instead of decoding. A frame already in
      // Decode finishes before join returns.
      m_queue.clear();
      m_nQueuedBytes = 0;
    }
    m_changed.notify_all();
    m_thread.join();
  }
  // Freed only after the join, because the decoding thread uses the context without the lock.
  avcodec_free_context(&m_pDecoder);
  m_enCodec = AV_CODEC_ID_NONE;
  m_bRunning = false;
}

bool CVideoSession::ReadKeyFrame(const uint8_t* pData, size_t nLen, AVCodecID& enCodec, uint32_t& nWidth,
                                 uint32_t& nHeight) const {
  // Both MPEG-4 flags take the MPEG-4 decoder; only H264_EXT inspects the data to choose between
  // H.264 and H.265.
  enCodec = m_byCodec == VIDEO_CODEC_H264_EXT ? CodecOfExtendedKeyFrame(pData, nLen) : AV_CODEC_ID_MPEG4;
  // These defaults remain when ReadKeyFrameSize leaves the size unset.
  nWidth = 720;
  nHeight = 576;
  ReadKeyFrameSize(enCodec, pData, nLen, nWidth, nHeight);
  return nWidth >= MIN_WIDTH && nWidth <= MAX_WIDTH && nHeight >= MIN_HEIGHT && nHeight <= MAX_HEIGHT;
}

int CVideoSession::AddBuffer(VideoSample& sample) {
  // A non-key frame of a group other than the current one is dropped; key frames always pass.
  if (sample.usSeq != m_usLastSeq && sample.ucSubSeq != 0) {
    VLOG(1, "AddBuffer: discard packet, old seq:%d, new seq:%d, subseq:%d", m_usLastSeq, sample.usSeq,
         sample.ucSubSeq);
    return ADD_BUFFER_NOT_FED;
  }
  m_byCodec = sample.byCodec;
  // Behind the extension header: its first byte is its length.
  const uint8_t* pData = sample.pBuffer;
  size_t nLen = sample.nLen;
  if (sample.byCodec != VIDEO_CODEC_MPEG4) {
    // Example: a 12-byte header on a 1000-byte sample leaves 988 bytes of data starting at offset
    // 12.
    if (nLen == 0 || pData[0] > nLen) {
      VLOG(1, "CVideoSession::AddBuffer: bad extension header, length %d of %u", nLen ? pData[0] : 0,
           sample.nLen);
      return ADD_BUFFER_NOT_FED;
    }
    pData += pData[0];
    // pBuffer is read because pData has already been advanced past the header.
    nLen -= sample.pBuffer[0];
  }

  int nResult = ADD_BUFFER_NOT_FED;
  if (sample.ucSubSeq == 0) {
    AVCodecID enCodec;
    uint32_t nWidth, nHeight;
    if (!ReadKeyFrame(pData, nLen, enCodec, nWidth, nHeight)) {
      VLOG(1, "CVideoSession::AddBuffer: picture size %ux%u out of range", nWidth, nHeight);
      return ADD_BUFFER_NOT_FED;
    }
    // A restart goes through Stop, which discards every frame still queued for the old decoder.
    if (!m_bRunning || nWidth != m_nWidth || nHeight != m_nHeight || enCodec != m_enCodec) {
      m_enNextCodec = enCodec;
      if (!StartSession(nWidth, nHeight)) {
        VLOG(1, "Create Video Fail");
        return ADD_BUFFER_NOT_FED;
      }
      nResult = ADD_BUFFER_RESTARTED;
    }
    // Set to -1 so that this key frame's sub-sequence 0 passes the check below as -1 + 1.
    m_nLastSubSeq = -1;
    m_usLastSeq = sample.usSeq;
  }
  // A gap ends the group. Example: after sub-sequence 3, frame 5 is not fed; neither is 6, since
  // m_nLastSubSeq stays at 3 until the next key frame.
  if (sample.ucSubSeq == m_nLastSubSeq + 1 && m_bRunning) {
    VLOG(5, "m_pSourcePin->AddBuffer( pFormat->pBuffer, pFormat->nLen, !pFormat->nSubseq); ");
    Enqueue(pData, nLen, sample.ucSubSeq == 0);
    m_nLastSubSeq = sample.ucSubSeq;
    // max keeps ADD_BUFFER_RESTARTED when the key frame also caused a restart.
    nResult = std::max(nResult, ADD_BUFFER_FED);
  }
  sample.nWidth = m_nWidth;
  sample.nHeight = m_nHeight;
  return nResult;
}

void CVideoSession::Enqueue(const uint8_t* pData, size_t nLen, bool bKey) {
  {
    std::lock_guard lock(m_mutex);
    // Full at 100 frames or when the frame would take the queue past 32 MiB.
    const bool bFull = m_queue.size() >= MAX_QUEUED_FRAMES || m_nQueuedBytes + nLen > MAX_QUEUED_BYTES;
    // Only a key frame that fits ends a skip; the group's later frames would lack the frames they
    // refer to.
    if (bKey && !bFull) m_bSkipToKey = false;
    if (bFull || m_bSkipToKey) {
      m_bSkipToKey = true;
      ++m_stats.dwDroppedFrames;
      return;
    }
    // The enqueue time is used as the packet's timestamp and returns with the picture to measure
    // the delay.
    m_queue.push_back({std::vector<uint8_t>(pData, pData + nLen), bKey, SteadyNowUs()});
    m_nQueuedBytes += nLen;
  }
  m_changed.notify_all();
}

void CVideoSession::DecodeLoop() {
  std::unique_lock lock(m_mutex);
  for (;;) {
    m_changed.wait(lock, [this] { return m_bStopping || !m_queue.empty(); });
    if (m_bStopping) break;
    QueuedFrame frame = std::move(m_queue.front());
    m_queue.pop_front();
    m_nQueuedBytes -= frame.data.size();
    // Set before unlocking, so WaitIdle does not see an empty queue as idle while a frame is still
    // being decoded.
    m_bDecoding = true;
    // Decoding runs without the lock so that AddBuffer can keep enqueueing.
    lock.unlock();
    Decode(frame);
    lock.lock();
    m_bDecoding = false;
    m_changed.notify_all();
  }
}

void CVideoSession::Decode(QueuedFrame& queued) {
  AVPacket* pPacket = av_packet_alloc();
  AVFrame* pFrame = av_frame_alloc();
  // A frame whose packet cannot be allocated is dropped without counting an error.
  if (!pPacket || !pFrame || av_new_packet(pPacket, int(queued.data.size())) < 0) {
    av_packet_free(&pPacket);
    av_frame_free(&pFrame);
    return;
  }
  std::copy(queued.data.begin(), queued.data.end(), pPacket->data);
  pPacket->pts = queued.llAddedUs;
  if (queued.bKey) pPacket->flags |= AV_PKT_FLAG_KEY;
  uint32_t dwErrors = 0;
  if (avcodec_send_packet(m_pDecoder, pPacket) < 0) ++dwErrors;
  for (;;) {
    const int nResult = avcodec_receive_frame(m_pDecoder, pFrame);
    // One packet may yield no pictures or several; EAGAIN means the decoder needs more input.
    if (nResult == AVERROR(EAGAIN) || nResult == AVERROR_EOF) break;
    if (nResult < 0) {
      ++dwErrors;
      break;
    }
    // Corrupt pictures are counted as errors and not shown.
    if ((pFrame->flags & AV_FRAME_FLAG_CORRUPT) || pFrame->decode_error_flags)
      ++dwErrors;
    else
      Deliver(*pFrame);
    av_frame_unref(pFrame);
  }
  if (dwErrors) {
    std::lock_guard lock(m_mutex);
    m_stats.dwDecodeErrors += dwErrors;
  }
  av_packet_free(&pPacket);
  av_frame_free(&pFrame);
}

void CVideoSession::Deliver(AVFrame& frame) {
  ConvertedPicture converted;
  if (!m_converter.Convert(frame, converted)) {
    std::lock_guard lock(m_mutex);
    ++m_stats.dwDecodeErrors;
    return;
  }
  const int64_t llAddedUs =
      frame.best_effort_timestamp != AV_NOPTS_VALUE ? frame.best_effort_timestamp : frame.pts;
  // The sink is called outside the lock.
  m_sink.OnVideoPicture(
      {converted.nWidth, converted.nHeight, converted.nStride, converted.pPixels, llAddedUs});
  std::lock_guard lock(m_mutex);
  ++m_stats.dwPictures;
  // The delay is the time from Enqueue to the end of this delivery.
  m_stats.llLastDelayUs = SteadyNowUs() - llAddedUs;
  if (!m_pLastPicture) m_pLastPicture = av_frame_alloc();
  if (m_pLastPicture) {
    av_frame_unref(m_pLastPicture);
    // The frame is referenced, not copied, and replaces the previous last picture.
    av_frame_ref(m_pLastPicture, &frame);
  }
}

void CVideoSession::SetPictureAdjust(const PictureAdjust& adjust) { m_converter.SetAdjust(adjust); }

PictureAdjust CVideoSession::GetPictureAdjust() const { return m_converter.GetAdjust(); }

bool CVideoSession::SavePicture(const std::string& szPath) const {
  AVFrame* pPicture = nullptr;
  {
    std::lock_guard lock(m_mutex);
    // Cloned under the lock so that Deliver can replace the last picture meanwhile; buf[0] rules
    // out a picture with no data.
    if (m_pLastPicture && m_pLastPicture->buf[0]) pPicture = av_frame_clone(m_pLastPicture);
  }
  if (!pPicture) {
    VLOG(1, "CVideoSession::SavePicture: no picture yet");
    return false;
  }
  const bool bSaved = WritePngSnapshot(*pPicture, GetPictureAdjust(), szPath);
  av_frame_free(&pPicture);
  return bSaved;
}

VideoSessionStats CVideoSession::GetStats() const {
  std::lock_guard lock(m_mutex);
  return m_stats;
}

bool CVideoSession::WaitIdle(int nTimeoutMs) const {
  std::unique_lock lock(m_mutex);
  // True once the queue is empty and no frame is out for decoding; false when the timeout passes
  // first.
  return m_changed.wait_for(lock, std::chrono::milliseconds(nTimeoutMs),
                            [this] { return m_queue.empty() && !m_bDecoding; });
}
