// Shared by the audio tests: the test media, files, ffmpeg, and the frequency of a tone.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "MediaTestSupport.h"

namespace AudioTest {

inline std::filesystem::path MediaFile(const char* pszName) { return mediatest::MediaPath(pszName); }

using mediatest::ReadFile;

inline void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& data) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
}

inline std::vector<int16_t> ToSamples(const uint8_t* pData, size_t nLength) {
  std::vector<int16_t> samples(nLength / 2);
  if (!samples.empty()) std::memcpy(samples.data(), pData, samples.size() * 2);
  return samples;
}
inline std::vector<int16_t> ToSamples(const std::vector<uint8_t>& bytes) {
  return ToSamples(bytes.data(), bytes.size());
}

inline std::vector<uint8_t> ToBytes(const std::vector<int16_t>& samples) {
  std::vector<uint8_t> bytes(samples.size() * 2);
  if (!bytes.empty()) std::memcpy(bytes.data(), samples.data(), bytes.size());
  return bytes;
}

// The 16-bit PCM of a WAV file made by ffmpeg (the data chunk found by its tag).
inline std::vector<int16_t> WavSamples(const std::filesystem::path& path) {
  const std::vector<uint8_t> file = ReadFile(path);
  for (size_t i = 12; i + 8 <= file.size();) {
    uint32_t ulSize;
    std::memcpy(&ulSize, &file[i + 4], 4);
    if (std::memcmp(&file[i], "data", 4) == 0)
      return ToSamples(file.data() + i + 8, std::min<size_t>(ulSize, file.size() - i - 8));
    i += 8 + ulSize + (ulSize & 1);
  }
  return {};
}

// Splits an ADTS stream into its frames by the frame length of each header.
inline std::vector<std::vector<uint8_t>> AdtsFrames(const std::vector<uint8_t>& stream) {
  std::vector<std::vector<uint8_t>> frames;
  for (size_t i = 0; i + 7 <= stream.size();) {
    const size_t nLength = ((stream[i + 3] & 3u) << 11) | (stream[i + 4] << 3) | (stream[i + 5] >> 5);
    if (nLength < 7 || i + nLength > stream.size()) break;
    frames.emplace_back(stream.begin() + static_cast<long>(i),
                        stream.begin() + static_cast<long>(i + nLength));
    i += nLength;
  }
  return frames;
}

// Runs a shell command line; true when it exits with 0.
inline bool Shell(const std::string& szCommand) { return std::system(szCommand.c_str()) == 0; }

// Decodes any file ffmpeg reads to 16-bit mono PCM at the given rate (input options first).
inline std::vector<int16_t> FfmpegDecode(const std::string& szInput, uint32_t ulRate,
                                         const std::filesystem::path& out) {
  if (!Shell("ffmpeg -hide_banner -loglevel error -y " + szInput + " -f s16le -ac 1 -ar " +
             std::to_string(ulRate) + " " + out.string()))
    return {};
  return ToSamples(ReadFile(out));
}

inline std::vector<int16_t> Tone(uint32_t ulRate, double dFrequency, size_t nSamples, uint16_t usChannels = 1,
                                 double dAmplitude = 12000) {
  std::vector<int16_t> samples(nSamples * usChannels);
  for (size_t i = 0; i < nSamples; ++i)
    for (uint16_t c = 0; c < usChannels; ++c)
      samples[i * usChannels + c] = static_cast<int16_t>(
          dAmplitude * std::sin(2 * M_PI * dFrequency * static_cast<double>(i) / ulRate));
  return samples;
}

inline double Power(const std::vector<int16_t>& samples, size_t nFirst, size_t nCount, uint32_t ulRate,
                    double dFrequency) {
  // Goertzel filter at one frequency.
  const double dCoefficient = 2 * std::cos(2 * M_PI * dFrequency / ulRate);
  double s1 = 0, s2 = 0;
  for (size_t i = nFirst; i < nFirst + nCount; ++i) {
    const double s0 = samples[i] + dCoefficient * s1 - s2;
    s2 = s1;
    s1 = s0;
  }
  return s1 * s1 + s2 * s2 - dCoefficient * s1 * s2;
}

// Frequency with the most energy between 100 Hz and the Nyquist frequency (1 Hz resolution after a
// 10 Hz scan), over at most one second from the middle of the samples; 0 for silence.
inline double DominantFrequency(const std::vector<int16_t>& samples, uint32_t ulRate) {
  const size_t nCount = std::min<size_t>(samples.size(), ulRate);
  if (nCount < ulRate / 10) return 0;
  const size_t nFirst = (samples.size() - nCount) / 2;
  double dBest = 0, dBestPower = 0;
  for (double f = 100; f < ulRate / 2.0 - 10; f += 10) {
    const double p = Power(samples, nFirst, nCount, ulRate, f);
    if (p > dBestPower) dBestPower = p, dBest = f;
  }
  for (double f = dBest - 10; f <= dBest + 10; f += 1) {
    const double p = Power(samples, nFirst, nCount, ulRate, f);
    if (p > dBestPower) dBestPower = p, dBest = f;
  }
  return dBestPower > 1e6 ? dBest : 0;
}

inline double Rms(const std::vector<int16_t>& samples) {
  double dSum = 0;
  for (int16_t s : samples) dSum += static_cast<double>(s) * s;
  return samples.empty() ? 0 : std::sqrt(dSum / static_cast<double>(samples.size()));
}

#define EXPECT_TONE_1000HZ(samples, rate) \
  EXPECT_NEAR(AudioTest::DominantFrequency(samples, rate), 1000.0, 20.0)

}  // namespace AudioTest
