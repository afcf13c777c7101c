/*
 * Picks the libvlc player when libvlc accepts the live options and creation succeeds, and the
 * FFmpeg player otherwise; it logs only the first choice made in the process.
 */
#include <mutex>

#include "log/DebugLog.h"
#include "media/FfmpegLivePlayer.h"
#include "media/LivePlayer.h"
#include "media/VlcLivePlayer.h"

LivePlayerChoice CreateLivePlayer(const LivePlayerOutputs& outputs) {
  LivePlayerChoice choice;
  if (CVlcLivePlayer::AcceptsLiveOptions()) choice.pPlayer = CVlcLivePlayer::Create(outputs);
  if (choice.pPlayer) {
    choice.szReason = "libvlc accepts --network-caching=300 --no-rtsp-tcp";
  } else {
    choice.pPlayer = std::make_unique<CFfmpegLivePlayer>(outputs);
    choice.szReason = "libvlc_new rejected --network-caching=300 --no-rtsp-tcp: no RTSP client in libvlc";
  }
  static std::once_flag s_said;
  // Later calls log nothing, even when they choose differently.
  std::call_once(s_said, [&] {
    VLOG(2, "CreateLivePlayer: %s, %s", choice.pPlayer->BackendName(), choice.szReason.c_str());
  });
  return choice;
}
