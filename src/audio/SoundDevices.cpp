/*
 * Creates the PulseAudio player, recorder and volume control; each call returns a new object.
 */
#include "audio/SoundDevices.h"

#include "audio/SoundPlayer.h"
#include "audio/SoundRecorder.h"
#include "audio/VolumeControl.h"

std::unique_ptr<ISoundPlayer> CSoundDevices::CreatePlayer() { return std::make_unique<CSoundPlayer>(); }

std::unique_ptr<ISoundRecorder> CSoundDevices::CreateRecorder(IRecordDataSink& sink) {
  // Only the recorder is given the event loop.
  return std::make_unique<CSoundRecorder>(m_loop, sink);
}

std::unique_ptr<IVolumeControl> CSoundDevices::CreateVolumeControl(VolumeKind enKind) {
  return std::make_unique<CVolumeControl>(enKind);
}
