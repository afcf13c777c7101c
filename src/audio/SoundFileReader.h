#pragma once
// Reads a sound file (a WAV file of any rate, channel count and sample format, or any other audio
// file FFmpeg can decode) as 16-bit PCM in the format asked for, resampled and mixed with
// libswresample.
#include <cstdint>
#include <string>
#include <vector>

#include "audio/PcmFormat.h"

// The first audio stream of the file, whole. False, with the reason, when the file cannot be read
// or decoded.
bool ReadSoundFile(const std::string& szPath, const PcmFormat& format, std::vector<uint8_t>& pcm,
                   std::string& szError);
