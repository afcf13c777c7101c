/*
 * Runs the packet cipher in place. ApplyPacketCipher DES-transforms whole 8-byte blocks, up to six
 * of them, under a key built from the stored packet key, then XORs every later byte with the
 * packet mask. Encrypt and decrypt differ only in the block function they pass in, and the
 * datagram forms leave byte 0 as it is.
 */
#include "protocol/PacketCipher.h"

#include <algorithm>

#include "protocol/Des.h"
#include "protocol/ProtocolKeyStore.h"

namespace {
constexpr size_t MAX_DES_BLOCKS = 6;

using BlockFunction = void (*)(const CDesKey&, const uint8_t*, uint8_t*);

void ApplyPacketCipher(uint8_t* p, size_t n, BlockFunction blockFunction) {
  if (p == nullptr || n == 0) return;
  const ProtocolKeys& keys = GetProtocolKeys();
  // For example, n = 20 gives 2 blocks and XORs bytes 16-19; n = 100 gives 6 blocks and XORs the
  // remaining 52 bytes.
  const size_t nBlocks = std::min(n / DES_BLOCK_BYTES, MAX_DES_BLOCKS);
  // Only build the DES key when at least one block is transformed; shorter input is masked only.
  if (nBlocks != 0) {
    const CDesKey key = DesSetKey(keys.packetKey.data());
    for (size_t i = 0; i < nBlocks; ++i) blockFunction(key, p + i * DES_BLOCK_BYTES, p + i * DES_BLOCK_BYTES);
  }
  for (size_t i = nBlocks * DES_BLOCK_BYTES; i < n; ++i) p[i] ^= keys.packetMask;
}
}  // namespace

void PacketEncrypt(uint8_t* p, size_t n) { ApplyPacketCipher(p, n, DesEncryptBlock); }

void PacketDecrypt(uint8_t* p, size_t n) { ApplyPacketCipher(p, n, DesDecryptBlock); }

void EncipherDatagram(uint8_t* pDatagram, size_t nLength) {
  // A datagram of 0 or 1 byte has nothing after the magic byte, so it is left alone.
  if (nLength > 1) PacketEncrypt(pDatagram + 1, nLength - 1);
}

void DecipherDatagram(uint8_t* pDatagram, size_t nLength) {
  if (nLength > 1) PacketDecrypt(pDatagram + 1, nLength - 1);
}
