#pragma once
// Decodes one camera's own video stream: takes the frames of each group of pictures in order,
// checks the key frames' picture size, decodes on a thread of its own with FFmpeg and hands each
// picture, converted to the sink's 32-bit pixels, to the frame sink.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "media/FrameSink.h"
#include "media/PictureAdjust.h"
#include "media/PictureConverter.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

struct AVCodecContext;
struct AVFrame;

// How the sample's data is framed.
enum VideoCodecFlag : uint8_t {
  VIDEO_CODEC_MPEG4 = 0,      // MPEG-4 part 2
  VIDEO_CODEC_MPEG4_EXT = 1,  // MPEG-4 part 2 behind the extension header
  VIDEO_CODEC_H264_EXT = 2,   // H.264 (or H.265) behind the extension header
};

// One frame handed to the session. The extension header starts with its own length.
struct VideoSample {
  const uint8_t* pBuffer = nullptr;
  uint32_t nLen = 0;
  uint16_t usSeq = 0;
  uint8_t ucSubSeq = 0;  // 0: the key frame that starts a group
  uint32_t nWidth = 0;   // out: the session's picture size
  uint32_t nHeight = 0;  // out
  uint8_t byCodec = VIDEO_CODEC_MPEG4;
};

// Figures for the stream-health display; read from any thread.
struct VideoSessionStats {
  uint32_t dwPictures = 0;       // pictures handed to the sink
  uint32_t dwDecodeErrors = 0;   // frames the decoder refused or marked corrupt
  uint32_t dwDroppedFrames = 0;  // frames dropped because the decoder fell behind
  int64_t llLastDelayUs = -1;    // from AddBuffer to the sink, of the last picture; -1 none yet
};

// Results of AddBuffer.
constexpr int ADD_BUFFER_NOT_FED = 0;
constexpr int ADD_BUFFER_FED = 1;
constexpr int ADD_BUFFER_RESTARTED = 2;  // fed after the decoder was (re)started at a new size

class CVideoSession {
 public:
  static constexpr uint32_t MIN_WIDTH = 40, MAX_WIDTH = CPictureConverter::MAX_WIDTH;
  static constexpr uint32_t MIN_HEIGHT = 30, MAX_HEIGHT = CPictureConverter::MAX_HEIGHT;
  // Frames waiting for the decoder; a frame that finds the queue full is dropped with the rest of
  // its group.
  static constexpr size_t MAX_QUEUED_FRAMES = 100;
  static constexpr size_t MAX_QUEUED_BYTES = 32u << 20;

  // The sink must outlive the session. nDecodeThreads is FFmpeg's decoder thread count.
  explicit CVideoSession(IFrameSink& sink, int nDecodeThreads = 1);
  ~CVideoSession();
  CVideoSession(const CVideoSession&) = delete;
  CVideoSession& operator=(const CVideoSession&) = delete;

  // Stops a running decoder first, then opens the decoder of the current codec flag and starts
  // the decoding thread.
  bool StartSession(uint32_t nWidth, uint32_t nHeight);
  void Stop();
  bool IsRunning() const { return m_bRunning; }

  // ADD_BUFFER_NOT_FED, ADD_BUFFER_FED or ADD_BUFFER_RESTARTED; reports the session's size in the
  // sample. Called on one thread (the loop thread).
  int AddBuffer(VideoSample& sample);

  void SetPictureAdjust(const PictureAdjust& adjust);
  PictureAdjust GetPictureAdjust() const;
  // Writes the last decoded picture as a PNG file; false without a picture or on a write error.
  bool SavePicture(const std::string& szPath) const;

  VideoSessionStats GetStats() const;
  uint32_t Width() const { return m_nWidth; }
  uint32_t Height() const { return m_nHeight; }
  // Waits until every queued frame is decoded; false on timeout.
  bool WaitIdle(int nTimeoutMs) const;

 private:
  struct QueuedFrame {
    std::vector<uint8_t> data;
    bool bKey = false;
    int64_t llAddedUs = 0;
  };

  // The decoder and picture size a key frame asks for; false when the size is out of range.
  bool ReadKeyFrame(const uint8_t* pData, size_t nLen, AVCodecID& enCodec, uint32_t& nWidth,
                    uint32_t& nHeight) const;
  void Enqueue(const uint8_t* pData, size_t nLen, bool bKey);
  void DecodeLoop();
  void Decode(QueuedFrame& frame);
  void Deliver(AVFrame& frame);

  IFrameSink& m_sink;
  const int m_nDecodeThreads;

  // Loop-thread state.
  uint8_t m_byCodec = VIDEO_CODEC_MPEG4;
  AVCodecID m_enCodec = AV_CODEC_ID_NONE;  // decoder of the running session
  AVCodecID m_enNextCodec = AV_CODEC_ID_MPEG4;
  uint32_t m_nWidth = 0, m_nHeight = 0;
  uint16_t m_usLastSeq = 0;
  int m_nLastSubSeq = 0;  // -1 right after a key frame's restart
  bool m_bRunning = false;
  bool m_bSkipToKey = false;  // the decoder fell behind: the rest of the group is dropped

  // Shared with the decoding thread.
  mutable std::mutex m_mutex;
  mutable std::condition_variable m_changed;
  std::deque<QueuedFrame> m_queue;
  size_t m_nQueuedBytes = 0;
  bool m_bDecoding = false;  // a frame is taken out of the queue and being decoded
  bool m_bStopping = false;
  AVFrame* m_pLastPicture = nullptr;
  VideoSessionStats m_stats;
  CPictureConverter m_converter{AV_PIX_FMT_RGB32};  // used by the decoding thread

  // Decoding-thread state (created before the thread starts, freed after it ends).
  AVCodecContext* m_pDecoder = nullptr;
  std::thread m_thread;
};
