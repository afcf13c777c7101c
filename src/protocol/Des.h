#pragma once
// Single-block DES (ECB) over nettle. Any 8-byte key works: parity bits are ignored and the weak
// keys are accepted.
#include <nettle/des.h>

#include <cstdint>

constexpr size_t DES_BLOCK_BYTES = 8;

// Key schedule of one DES key; serves both directions.
class CDesKey {
 public:
  explicit CDesKey(const uint8_t* pKey);
  ~CDesKey();
  CDesKey(const CDesKey&) = default;
  CDesKey& operator=(const CDesKey&) = default;

  const des_ctx& Context() const { return m_ctx; }

 private:
  des_ctx m_ctx;
};

// pKey: 8 bytes.
CDesKey DesSetKey(const uint8_t* pKey);
// One 8-byte block; pIn and pOut may be the same buffer.
void DesEncryptBlock(const CDesKey& key, const uint8_t* pIn, uint8_t* pOut);
void DesDecryptBlock(const CDesKey& key, const uint8_t* pIn, uint8_t* pOut);
