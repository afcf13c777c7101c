// The audio engine's play path on arbitrary camera frames. Input: one byte choosing the codec
// (GSM, AAC, mu-law by its value modulo 3), then frames, each a 16-bit little-endian length and
// that many bytes, played in order on one engine; the frame kind is the codec. The engine plays
// into a player that discards the sound.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "audio/AudioEngine.h"
#include "platform/VirtualEventLoop.h"

namespace {
class CDiscardingPlayer final : public ISoundPlayer {
 public:
  bool Open(HWND, int, uint32_t, uint16_t, uint16_t) override { return true; }
  void Write(std::span<const uint8_t> pcm) override {
    for (const uint8_t byte : pcm) m_bySum = static_cast<uint8_t>(m_bySum + byte);  // touch every byte
  }
  void Close() override {}
  std::string DeviceName() const override { return {}; }

 private:
  uint8_t m_bySum = 0;
};

class CDiscardingDevices final : public ISoundDevices {
 public:
  std::unique_ptr<ISoundPlayer> CreatePlayer() override { return std::make_unique<CDiscardingPlayer>(); }
  std::unique_ptr<ISoundRecorder> CreateRecorder(IRecordDataSink&) override { return nullptr; }
  std::unique_ptr<IVolumeControl> CreateVolumeControl(VolumeKind) override { return nullptr; }
};
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  if (nSize < 1) return 0;
  const int nCodec = pData[0] % 3;
  CDiscardingDevices devices;
  CVirtualEventLoop loop;
  CAudioEngine engine(devices, loop);
  for (size_t nPos = 1; nPos + 2 <= nSize;) {
    const size_t nLength = std::min<size_t>(pData[nPos] | (pData[nPos + 1] << 8), nSize - nPos - 2);
    nPos += 2;
    engine.Play({pData + nPos, nLength}, nCodec);
    nPos += nLength;
  }
  return 0;
}
