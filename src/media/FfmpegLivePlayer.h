#pragma once
// The FFmpeg backend of the live player: FFmpeg's RTSP client over UDP, over TCP when UDP brings
// nothing, with about 300 ms of buffering; video decoded to the frame sink, sound decoded and
// converted to 16-bit PCM at the stream's rate and channel count for the PCM callback. All of it
// runs on one thread of the player's own.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>

#include "media/LivePlayer.h"
#include "media/PictureConverter.h"

struct AVFrame;

struct LivePlayerStats {
  uint32_t dwPictures = 0;
  uint32_t dwAudioFrames = 0;  // PCM samples per channel handed over
  uint32_t dwDecodeErrors = 0;
  uint64_t ulBytes = 0;     // of the packets read
  std::string szTransport;  // "udp" or "tcp" of the last connection made
};

class CFfmpegLivePlayer final : public ILivePlayer {
 public:
  // Data must arrive this soon over UDP, or the player tries TCP; over TCP, or it gives up.
  static constexpr int UDP_FIRST_DATA_MS = 3000;
  static constexpr int TCP_FIRST_DATA_MS = 10000;
  static constexpr int RETRY_PAUSE_MS = 500;
  static constexpr int BUFFER_US = 300000;
  // How long a stream whose description leaves its codec open is probed.
  static constexpr int ANALYZE_UNKNOWN_US = 1000000;

  explicit CFfmpegLivePlayer(const LivePlayerOutputs& outputs);
  ~CFfmpegLivePlayer() override;

  const char* BackendName() const override { return "ffmpeg"; }
  // Connects on the player's thread: a stream that cannot be opened shows nothing.
  bool Play(const std::string& szUrl) override;
  void Stop() override;
  bool IsPlaying() const override { return m_thread.joinable(); }
  bool SetVolume(int nVolume) override;
  bool Snapshot(const std::string& szPath) override;

  LivePlayerStats GetStats() const;

 private:
  class CStream;  // one connection: demuxer, decoders, converters

  void Run(std::string szUrl);
  void OnPicture(AVFrame& frame);
  void OnSound(const int16_t* pSamples, size_t nFrames, uint32_t nRate, uint32_t nChannels);
  bool IsAborted() const { return m_bAbort; }

  LivePlayerOutputs m_outputs;
  std::thread m_thread;
  std::atomic<bool> m_bAbort{false};
  std::atomic<int> m_nVolume{100};
  CPictureConverter m_converter{AV_PIX_FMT_RGB32};  // the player's thread only
  std::vector<int16_t> m_scaled;                    // the player's thread only
  mutable std::mutex m_mutex;
  AVFrame* m_pLastPicture = nullptr;
  LivePlayerStats m_stats;
};
