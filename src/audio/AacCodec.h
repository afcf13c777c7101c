#pragma once
// AAC-LC in ADTS framing: one object is either a decoder (faad2, for listening and for the sound
// track of downloaded recordings) or an encoder (vo-aacenc, for talking).
#include <cstddef>
#include <cstdint>
#include <memory>

constexpr uint32_t AAC_SAMPLE_RATE = 16000;
constexpr uint32_t AAC_TALK_BIT_RATE = 256000;
constexpr uint16_t AAC_TALK_CHANNELS = 1;
constexpr size_t AAC_ENCODE_INPUT_BYTES = 2048;
constexpr size_t AAC_ENCODE_OUTPUT_BYTES = 1536;

class CAacCodec {
 public:
  CAacCodec();
  ~CAacCodec();
  CAacCodec(const CAacCodec&) = delete;
  CAacCodec& operator=(const CAacCodec&) = delete;

  // Encoder: 16000 Hz mono 16-bit PCM in, ADTS frames out.
  bool InitEncoder();
  // Hands the encoder the next captured PCM (at most AAC_ENCODE_INPUT_BYTES are taken).
  void SetEncodeInput(const uint8_t* pData, size_t nLength);
  // The next finished ADTS frame of the input given so far, or 0 when the encoder needs more input.
  // The very first frame after InitEncoder is dropped.
  size_t FetchEncoded(uint8_t* pOut, size_t nCapacity);

  // Decoder: the stream's own rate (no implicit upsampling), first channel only.
  bool OpenDecoder();
  // Decodes one ADTS frame into 16-bit PCM of its first channel; returns the bytes written, 0 for a
  // frame that is not ADTS, fails to decode or yields nothing yet.
  size_t Decode(const uint8_t* pData, size_t nLength, uint8_t* pOut, size_t nCapacity);

  // What Decode writes: one channel at the rate of the last decoded frame (0 before the first).
  static constexpr uint16_t DECODED_CHANNELS = 1;
  uint32_t DecodedSampleRate() const { return m_ulDecodedRate; }

  static bool IsAdtsFrame(const uint8_t* pData, size_t nLength);

 private:
  struct Encoder;
  std::unique_ptr<Encoder> m_pEncoder;
  void* m_hDecoder = nullptr;
  uint8_t m_inputBuffer[AAC_ENCODE_INPUT_BYTES];
  bool m_bFirstOutput = true;
  bool m_bDecoderInitialised = false;
  uint32_t m_ulDecodedRate = 0;
};
