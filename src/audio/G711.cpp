/*
 * Converts between G.711 mu-law codes and 16-bit linear samples; codes are kept bit-inverted, so
 * both directions flip the bits, and the buffer forms apply the single-value functions element by
 * element.
 */
#include "audio/G711.h"

namespace {
constexpr int BIAS = 0x84;   // added before the segment search, in 16-bit units
constexpr int CLIP = 32635;  // largest magnitude that still fits the top segment with the bias
}  // namespace

int16_t MuLawToLinear(uint8_t byCode) {
  const int nCode = static_cast<uint8_t>(~byCode);
  const int nMagnitude = (((nCode & 0x0F) << 3) + BIAS) << ((nCode & 0x70) >> 4);
  return static_cast<int16_t>((nCode & 0x80) ? BIAS - nMagnitude : nMagnitude - BIAS);
}

uint8_t LinearToMuLaw(int16_t nSample) {
  int nValue = nSample;
  const int nSign = nValue < 0 ? 0x80 : 0;
  if (nSign) nValue = -nValue;
  if (nValue > CLIP) nValue = CLIP;
  nValue += BIAS;
  int nSegment = 7;
  // The segment is the position of the highest set bit of the biased value: 1000 becomes 1132,
  // whose top bit is 0x400, giving segment 3, mantissa 1 and code 0xCE, which decodes back to 988.
  for (int nMask = 0x4000; (nValue & nMask) == 0 && nSegment > 0; nMask >>= 1) --nSegment;
  const int nMantissa = (nValue >> (nSegment + 3)) & 0x0F;
  return static_cast<uint8_t>(~(nSign | (nSegment << 4) | nMantissa));
}

void MuLawToLinear(const uint8_t* pCodes, size_t nCount, int16_t* pSamples) {
  for (size_t i = 0; i < nCount; ++i) pSamples[i] = MuLawToLinear(pCodes[i]);
}

void LinearToMuLaw(const int16_t* pSamples, size_t nCount, uint8_t* pCodes) {
  for (size_t i = 0; i < nCount; ++i) pCodes[i] = LinearToMuLaw(pSamples[i]);
}
