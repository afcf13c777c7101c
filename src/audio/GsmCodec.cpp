/*
 * Wraps one libgsm state that encodes or decodes single frames.
 */
#include "audio/GsmCodec.h"

#include <gsm.h>

#include <algorithm>

// gsm_create may return null; IsValid reports it and the destructor then skips the free.
CGsmCodec::CGsmCodec() : m_pState(gsm_create()) {}

CGsmCodec::~CGsmCodec() {
  if (m_pState) gsm_destroy(m_pState);
}

void CGsmCodec::Encode(const int16_t* pSamples, uint8_t* pFrame) {
  // libgsm takes a non-const pointer but only reads the samples.
  gsm_encode(m_pState, const_cast<gsm_signal*>(pSamples), pFrame);
}

bool CGsmCodec::Decode(const uint8_t* pFrame, int16_t* pSamples) {
  // A nonzero result is a rejected frame; its output is zeroed so the caller still gets 160
  // samples.
  if (gsm_decode(m_pState, const_cast<gsm_byte*>(pFrame), pSamples) == 0) return true;
  std::fill_n(pSamples, GSM_FRAME_SAMPLES, int16_t{0});
  return false;
}
