#pragma once
// The live view's RTSP player. Two backends stand behind one interface: libvlc, created with the
// options the cameras' RTSP servers are played with, and FFmpeg's RTSP client for installations
// whose libvlc cannot play RTSP. Pictures go to a frame sink, the sound track to a PCM callback.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "media/FrameSink.h"

// The sound track: interleaved signed 16-bit samples at the stream's rate and channel count,
// nFrames samples per channel, already scaled by the player's volume. Called on the player's
// thread; the samples are valid only during the call.
using PcmCallback =
    std::function<void(const int16_t* pSamples, size_t nFrames, uint32_t nRate, uint32_t nChannels)>;

struct LivePlayerOutputs {
  IFrameSink* pFrameSink = nullptr;  // must outlive the player; null: pictures are dropped
  PcmCallback fnPcm;                 // empty: the sound is dropped
};

class ILivePlayer {
 public:
  virtual ~ILivePlayer() = default;
  virtual const char* BackendName() const = 0;
  // Stops what plays and starts the address; false when the player cannot start it.
  virtual bool Play(const std::string& szUrl) = 0;
  virtual void Stop() = 0;
  virtual bool IsPlaying() const = 0;
  // 0 mutes, 100 plays at full level. False when nothing plays.
  virtual bool SetVolume(int nVolume) = 0;
  // Writes the current picture as a PNG file; false without a picture or on a write error.
  virtual bool Snapshot(const std::string& szPath) = 0;
};

struct LivePlayerChoice {
  std::unique_ptr<ILivePlayer> pPlayer;
  std::string szReason;  // why this backend was chosen
};

// libvlc when an instance with the live options can be created (the RTSP client module defines
// "--no-rtsp-tcp", so only a libvlc that can play RTSP accepts it); the FFmpeg player otherwise.
LivePlayerChoice CreateLivePlayer(const LivePlayerOutputs& outputs);
