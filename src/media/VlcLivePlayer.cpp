/*
 * Wraps one libvlc instance and at most one media player, and turns libvlc's decode callbacks into
 * calls on the LivePlayerOutputs sinks. Create builds the instance from an option list. Play
 * replaces any current player with a new one for the URL and registers static callbacks whose
 * opaque pointer is this object. For video, VideoSetup fixes the size and allocates m_picture
 * under m_mutex; VideoLock then hands that buffer to the decoder, and VideoDisplay sets the alpha
 * byte and passes the picture on. For audio, AudioSetup negotiates native 16-bit samples, and
 * AudioPlay scales them by the volume that AudioVolume recorded before handing them to fnPcm.
 */
#include "media/VlcLivePlayer.h"

#include <fcntl.h>
#include <unistd.h>
#include <vlc/vlc.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "log/DebugLog.h"
#include "media/PictureConverter.h"

const std::vector<const char*>& CVlcLivePlayer::LiveOptions() {
  // --network-caching is in milliseconds, and --no-rtsp-tcp turns off RTSP over TCP. A libvlc that
  // refuses these makes libvlc_new fail, and AcceptsLiveOptions relies on that.
  static const std::vector<const char*> s_options = {"--network-caching=300", "--no-rtsp-tcp"};
  return s_options;
}

bool CVlcLivePlayer::AcceptsLiveOptions() {
  // C++ runs this initializer once, even when threads race to the first call; every later call
  // returns the stored answer.
  static const bool s_bAccepts = [] {
    // Flushed first so that text already buffered for stderr reaches the real stream and not
    // /dev/null.
    std::fflush(stderr);
    const int hSaved = dup(STDERR_FILENO);
    const int hNull = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // stderr is restored later only when both descriptors opened and the redirect took; otherwise
    // libvlc prints wherever stderr already points.
    const bool bSetAside = hSaved >= 0 && hNull >= 0 && dup2(hNull, STDERR_FILENO) >= 0;
    // A throwaway instance: only whether libvlc_new succeeds matters here.
    libvlc_instance_t* pInstance = libvlc_new(int(LiveOptions().size()), LiveOptions().data());
    // Restored before the saved descriptor is closed, since after the close there is nothing left
    // to restore from.
    if (bSetAside) dup2(hSaved, STDERR_FILENO);
    if (hSaved >= 0) close(hSaved);
    if (hNull >= 0) close(hNull);
    if (pInstance == nullptr) return false;
    libvlc_release(pInstance);
    return true;
  }();
  return s_bAccepts;
}

std::unique_ptr<CVlcLivePlayer> CVlcLivePlayer::Create(const LivePlayerOutputs& outputs,
                                                       const std::vector<const char*>& options) {
  libvlc_instance_t* pInstance = libvlc_new(int(options.size()), options.data());
  if (!pInstance) {
    // libvlc_errmsg may return null, hence the empty-string fallback.
    VLOG(2, "CVlcLivePlayer::Create: libvlc_new failed: %s", libvlc_errmsg() ? libvlc_errmsg() : "");
    return nullptr;
  }
  // Plain new because the constructor is private, and std::make_unique cannot reach it.
  return std::unique_ptr<CVlcLivePlayer>(new CVlcLivePlayer(pInstance, outputs));
}

CVlcLivePlayer::CVlcLivePlayer(libvlc_instance_t* pInstance, const LivePlayerOutputs& outputs)
    : m_pInstance(pInstance), m_outputs(outputs) {}

CVlcLivePlayer::~CVlcLivePlayer() {
  // The player is stopped and released before the instance it was created from.
  Stop();
  libvlc_release(m_pInstance);
}

bool CVlcLivePlayer::Play(const std::string& szUrl) {
  // Any earlier player is stopped first, so calling Play while playing switches streams.
  Stop();
  libvlc_media_t* pMedia = libvlc_media_new_location(m_pInstance, szUrl.c_str());
  if (!pMedia) return false;
  m_pPlayer = libvlc_media_player_new_from_media(pMedia);
  // The player holds its own reference to the media, so this reference is dropped right away.
  libvlc_media_release(pMedia);
  if (!m_pPlayer) return false;
  // Callbacks are set before play so that the first decoded picture goes to m_picture. There is no
  // unlock callback, because VideoLock takes no lock.
  libvlc_video_set_callbacks(m_pPlayer, &VideoLock, nullptr, &VideoDisplay, this);
  libvlc_video_set_format_callbacks(m_pPlayer, &VideoSetup, nullptr);
  libvlc_audio_set_callbacks(m_pPlayer, &AudioPlay, nullptr, nullptr, nullptr, nullptr, this);
  libvlc_audio_set_format_callbacks(m_pPlayer, &AudioSetup, nullptr);
  libvlc_audio_set_volume_callback(m_pPlayer, &AudioVolume);
  return libvlc_media_player_play(m_pPlayer) == 0;
}

void CVlcLivePlayer::Stop() {
  // With no player there is nothing to stop, so Stop may run twice, for example from the
  // destructor after an explicit Stop.
  if (!m_pPlayer) return;
  libvlc_media_player_stop(m_pPlayer);
  libvlc_media_player_release(m_pPlayer);
  m_pPlayer = nullptr;
}

// True from a successful player creation in Play until Stop, even when libvlc_media_player_play
// then failed.
bool CVlcLivePlayer::IsPlaying() const { return m_pPlayer != nullptr; }

bool CVlcLivePlayer::SetVolume(int nVolume) {
  // The volume is clamped to 0..100, so 150 becomes 100 and -5 becomes 0. Without a player the
  // result is false.
  return m_pPlayer && libvlc_audio_set_volume(m_pPlayer, std::clamp(nVolume, 0, 100)) != -1;
}

bool CVlcLivePlayer::Snapshot(const std::string& szPath) {
  if (!m_pPlayer) return false;
  // Video track 0; a width and height of 0 keep the source size.
  const int nResult = libvlc_video_take_snapshot(m_pPlayer, 0, szPath.c_str(), 0, 0);
  if (nResult != 0) VLOG(1, "CVlcLivePlayer::Snapshot: take_snapshot returned %d", nResult);
  return nResult == 0;
}

unsigned CVlcLivePlayer::VideoSetup(void** ppOpaque, char* pszChroma, unsigned* pWidth, unsigned* pHeight,
                                    unsigned* pPitches, unsigned* pLines) {
  auto* pThis = static_cast<CVlcLivePlayer*>(*ppOpaque);
  std::memcpy(pszChroma, "RV32", 4);  // 0x00RRGGBB words; the top byte is set before handing over
  // libvlc offers the decoder's buffer size; ask for the stream's visible size instead.
  pThis->VisibleSize(*pWidth, *pHeight);
  // Returning 0 refuses the format, so libvlc sets up no picture buffer for an oversized stream.
  if (*pWidth > CPictureConverter::MAX_WIDTH || *pHeight > CPictureConverter::MAX_HEIGHT) {
    VLOG(2, "CVlcLivePlayer: a %ux%u picture is larger than %ux%u: refused", *pWidth, *pHeight,
         CPictureConverter::MAX_WIDTH, CPictureConverter::MAX_HEIGHT);
    return 0;
  }
  // Held because VideoDisplay reads the size and the buffer.
  std::lock_guard lock(pThis->m_mutex);
  pThis->m_nWidth = *pWidth;
  pThis->m_nHeight = *pHeight;
  // RV32 uses 4 bytes per pixel. For example, 1920×1080 gives a pitch of 7680 bytes and a
  // zero-filled buffer of 8,294,400 bytes.
  pPitches[0] = *pWidth * 4;
  pLines[0] = *pHeight;
  pThis->m_picture.assign(size_t(pPitches[0]) * pLines[0], 0);
  // 1: the single plane described above is ready.
  return 1;
}

// Leaves nWidth and nHeight unchanged when there is no media or no video track of non-zero size;
// the first such track wins.
void CVlcLivePlayer::VisibleSize(unsigned& nWidth, unsigned& nHeight) const {
  // get_media returns a reference of its own, released at the end.
  libvlc_media_t* pMedia = libvlc_media_player_get_media(m_pPlayer);
  if (!pMedia) return;
  libvlc_media_track_t** ppTracks = nullptr;
  const unsigned nTracks = libvlc_media_tracks_get(pMedia, &ppTracks);
  for (unsigned i = 0; i < nTracks; ++i) {
    const libvlc_media_track_t* pTrack = ppTracks[i];
    if (pTrack->i_type == libvlc_track_video && pTrack->video->i_width > 0 && pTrack->video->i_height > 0) {
      nWidth = pTrack->video->i_width;
      nHeight = pTrack->video->i_height;
      break;
    }
  }
  libvlc_media_tracks_release(ppTracks, nTracks);
  libvlc_media_release(pMedia);
}

void* CVlcLivePlayer::VideoLock(void* pOpaque, void** ppPlanes) {
  auto* pThis = static_cast<CVlcLivePlayer*>(pOpaque);
  // Every picture decodes into the same buffer; the null returned is the picture id, which
  // VideoDisplay ignores.
  ppPlanes[0] = pThis->m_picture.data();
  return nullptr;
}

void CVlcLivePlayer::VideoDisplay(void* pOpaque, void*) {
  auto* pThis = static_cast<CVlcLivePlayer*>(pOpaque);
  // With no sink, the alpha is not set and nothing is sent.
  if (!pThis->m_outputs.pFrameSink) return;
  std::lock_guard lock(pThis->m_mutex);
  uint32_t* pWords = reinterpret_cast<uint32_t*>(pThis->m_picture.data());
  // Sets the top byte of each 32-bit word so that every pixel is opaque; for example, 0x00336699
  // becomes 0xFF336699.
  for (size_t i = 0, n = pThis->m_picture.size() / 4; i < n; ++i) pWords[i] |= 0xFF000000u;
  // The pixel pointer is m_picture itself, so the sink sees it only while this call holds the
  // lock. The pitch is width × 4 and the time comes from libvlc_clock.
  pThis->m_outputs.pFrameSink->OnVideoPicture(
      {pThis->m_nWidth, pThis->m_nHeight, pThis->m_nWidth * 4, pThis->m_picture.data(), libvlc_clock()});
}

int CVlcLivePlayer::AudioSetup(void** ppOpaque, char* pszFormat, unsigned* pRate, unsigned* pChannels) {
  auto* pThis = static_cast<CVlcLivePlayer*>(*ppOpaque);
  // Signed 16-bit native-endian samples; the rate and channel count that libvlc proposes are kept
  // as they are.
  std::memcpy(pszFormat, "S16N", 4);
  pThis->m_nRate = *pRate;
  pThis->m_nChannels = *pChannels;
  // 0 accepts the format.
  return 0;
}

void CVlcLivePlayer::AudioPlay(void* pOpaque, const void* pSamples, unsigned nCount, int64_t) {
  auto* pThis = static_cast<CVlcLivePlayer*>(pOpaque);
  // With no PCM output, or no channel count negotiated yet, the samples are dropped.
  if (!pThis->m_outputs.fnPcm || pThis->m_nChannels == 0) return;
  // With audio callbacks libvlc leaves the volume to us: it reports it through AudioVolume.
  const float fGain = pThis->m_bMuted ? 0.0f : std::min(pThis->m_fVolume.load(), 1.0f);
  const auto* pIn = static_cast<const int16_t*>(pSamples);
  // nCount counts sample frames, so the buffer holds nCount × channels values; it is reused across
  // calls.
  pThis->m_scaled.resize(size_t(nCount) * pThis->m_nChannels);
  // The int16_t conversion truncates toward zero, and a gain of at most 1 keeps every value in
  // range.
  for (size_t i = 0; i < pThis->m_scaled.size(); ++i) pThis->m_scaled[i] = int16_t(float(pIn[i]) * fGain);
  pThis->m_outputs.fnPcm(pThis->m_scaled.data(), nCount, pThis->m_nRate, pThis->m_nChannels);
}

void CVlcLivePlayer::AudioVolume(void* pOpaque, float fVolume, bool bMute) {
  auto* pThis = static_cast<CVlcLivePlayer*>(pOpaque);
  // Stored in atomics that AudioPlay reads.
  pThis->m_fVolume = fVolume;
  pThis->m_bMuted = bMute;
}
