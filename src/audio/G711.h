#pragma once
// ITU-T G.711 mu-law: 8-bit codes and 16-bit linear samples.
#include <cstddef>
#include <cstdint>

int16_t MuLawToLinear(uint8_t byCode);
uint8_t LinearToMuLaw(int16_t nSample);

// Buffer forms: one sample per code.
void MuLawToLinear(const uint8_t* pCodes, size_t nCount, int16_t* pSamples);
void LinearToMuLaw(const int16_t* pSamples, size_t nCount, uint8_t* pCodes);
