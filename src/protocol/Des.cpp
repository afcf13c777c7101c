#include "protocol/Des.h"

#include <cstring>

CDesKey::CDesKey(const uint8_t* pKey) {
  // The parity bits carry no key material: set them so that any nettle accepts the key. For a
  // weak key des_set_key returns 0 but still builds the schedule, and weak keys are valid here.
  uint8_t fixed[DES_KEY_SIZE];
  des_fix_parity(DES_KEY_SIZE, fixed, pKey);
  des_set_key(&m_ctx, fixed);
  std::memset(fixed, 0, sizeof fixed);
}

CDesKey::~CDesKey() {
  // Keys are secrets: do not leave the schedule behind.
  volatile uint8_t* p = reinterpret_cast<volatile uint8_t*>(&m_ctx);
  for (size_t i = 0; i < sizeof m_ctx; ++i) p[i] = 0;
}

CDesKey DesSetKey(const uint8_t* pKey) { return CDesKey(pKey); }

void DesEncryptBlock(const CDesKey& key, const uint8_t* pIn, uint8_t* pOut) {
  des_encrypt(&key.Context(), DES_BLOCK_BYTES, pOut, pIn);
}

void DesDecryptBlock(const CDesKey& key, const uint8_t* pIn, uint8_t* pOut) {
  des_decrypt(&key.Context(), DES_BLOCK_BYTES, pOut, pIn);
}
