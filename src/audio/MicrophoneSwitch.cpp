/*
 * Maps camera types to talk codecs and turns talking on or off on the engine.
 */
#include "audio/IAudioEngine.h"
#include "audio/SoundDevice.h"

int TalkCodecForCameraType(uint32_t dwCameraType) {
  switch (dwCameraType) {
    case 20:
    case 21:
    case 22:
    case 30:
      return 2;
    default:
      return 1;
  }
}

bool SwitchMicrophone(IAudioEngine& engine, bool bSpeakToCam, uint32_t dwCameraType) {
  if (!bSpeakToCam) {
    engine.StopTalk();
    return true;
  }
  // Choosing the automatic microphone also stops any current talk before the new start.
  engine.SetRecorderDevice(SOUND_DEVICE_AUTO);
  return engine.StartTalk(TalkCodecForCameraType(dwCameraType));
}
