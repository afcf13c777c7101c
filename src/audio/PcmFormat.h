#pragma once
// Format of the 16-bit (or 8-bit) interleaved PCM that the sound devices move.
#include <cstddef>
#include <cstdint>

struct PcmFormat {
  uint32_t ulSampleRate = 0;
  uint16_t usBitsPerSample = 16;
  uint16_t usChannels = 1;

  uint32_t BlockAlign() const { return usBitsPerSample / 8u * usChannels; }
  uint32_t BytesPerSecond() const { return ulSampleRate * BlockAlign(); }
  // 1/16 second, in whole blocks: the unit in which the devices move sound.
  size_t ChunkBytes() const {
    const uint32_t ulAlign = BlockAlign();
    return ulAlign == 0 ? 0 : BytesPerSecond() / 16 / ulAlign * ulAlign;
  }
  bool IsValid() const {
    return ulSampleRate > 0 && (usBitsPerSample == 8 || usBitsPerSample == 16) && usChannels > 0 &&
           usChannels <= 8 && ChunkBytes() > 0;
  }
};

constexpr size_t SOUND_BUFFER_CHUNKS = 4;  // the device-side buffer: 250 ms
