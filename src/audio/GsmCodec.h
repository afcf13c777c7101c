#pragma once
// GSM 06.10 full rate through libgsm: 33-byte frames of 160 samples at 8000 Hz. One object serves
// either direction; a stream keeps its own object because the codec carries state between frames.
#include <cstddef>
#include <cstdint>

struct gsm_state;

constexpr size_t GSM_FRAME_BYTES = 33;
constexpr size_t GSM_FRAME_SAMPLES = 160;

class CGsmCodec {
 public:
  CGsmCodec();
  ~CGsmCodec();
  CGsmCodec(const CGsmCodec&) = delete;
  CGsmCodec& operator=(const CGsmCodec&) = delete;

  bool IsValid() const { return m_pState != nullptr; }
  void Encode(const int16_t* pSamples, uint8_t* pFrame);
  // A frame without the GSM signature decodes to silence and returns false.
  bool Decode(const uint8_t* pFrame, int16_t* pSamples);

 private:
  gsm_state* m_pState;
};
