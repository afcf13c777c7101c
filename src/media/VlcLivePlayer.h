#pragma once
// The libvlc backend of the live player. Its instance is created with exactly the live options;
// pictures come through libvlc's video callbacks (we draw in our own widget) and the sound through
// its audio callbacks.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "media/LivePlayer.h"

struct libvlc_instance_t;
struct libvlc_media_player_t;

class CVlcLivePlayer final : public ILivePlayer {
 public:
  // The options of the live view's instance.
  static const std::vector<const char*>& LiveOptions();

  // Whether libvlc takes the live options, i.e. has an RTSP client. Asked of libvlc once per process
  // with the standard error set aside: libvlc prints its refusal there, which a user would read as
  // an error although the FFmpeg player then takes over.
  static bool AcceptsLiveOptions();

  // Null when libvlc_new refuses the options.
  static std::unique_ptr<CVlcLivePlayer> Create(const LivePlayerOutputs& outputs,
                                                const std::vector<const char*>& options = LiveOptions());
  ~CVlcLivePlayer() override;

  const char* BackendName() const override { return "libvlc"; }
  bool Play(const std::string& szUrl) override;
  void Stop() override;
  bool IsPlaying() const override;
  bool SetVolume(int nVolume) override;
  bool Snapshot(const std::string& szPath) override;

 private:
  CVlcLivePlayer(libvlc_instance_t* pInstance, const LivePlayerOutputs& outputs);

  // The size of the playing media's video track, when libvlc knows it.
  void VisibleSize(unsigned& nWidth, unsigned& nHeight) const;

  // libvlc's callbacks; the opaque pointer is the player.
  static unsigned VideoSetup(void** ppOpaque, char* pszChroma, unsigned* pWidth, unsigned* pHeight,
                             unsigned* pPitches, unsigned* pLines);
  static void* VideoLock(void* pOpaque, void** ppPlanes);
  static void VideoDisplay(void* pOpaque, void* pPicture);
  static int AudioSetup(void** ppOpaque, char* pszFormat, unsigned* pRate, unsigned* pChannels);
  static void AudioPlay(void* pOpaque, const void* pSamples, unsigned nCount, int64_t llPts);
  static void AudioVolume(void* pOpaque, float fVolume, bool bMute);

  libvlc_instance_t* m_pInstance;
  libvlc_media_player_t* m_pPlayer = nullptr;
  LivePlayerOutputs m_outputs;
  std::mutex m_mutex;  // the picture buffer and its size
  std::vector<uint8_t> m_picture;
  unsigned m_nWidth = 0, m_nHeight = 0;
  unsigned m_nRate = 0, m_nChannels = 0;
  std::atomic<float> m_fVolume{1.0f};
  std::atomic<bool> m_bMuted{false};
  std::vector<int16_t> m_scaled;
};
