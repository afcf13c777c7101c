/*
 * DES on nettle for the simulated camera: single-block encryption, the packet cipher of the
 * encrypted channel, and the password proofs. Each call builds a fresh context from its key, so no
 * state is shared between calls. ComputeMediaProof adjusts the challenge and then goes through
 * ComputeProof, which runs DesEncrypt once per password half.
 */
#include "Cipher.h"

#include <nettle/des.h>

#include <algorithm>

namespace camsim {
namespace {

// Caps DES at the first 48 bytes of a packet; any bytes after that are only masked.
constexpr size_t kMaxDesBlocks = 6;

des_ctx MakeContext(const DesKey& key) {
  des_ctx ctx;
  // The result only reports weak keys; they are valid keys here (a short password pads with zeros).
  des_set_key(&ctx, key.data());
  return ctx;
}

}  // namespace

DesBlock DesEncrypt(const DesKey& key, const DesBlock& block) {
  des_ctx ctx = MakeContext(key);
  DesBlock out;
  des_encrypt(&ctx, out.size(), out.data(), block.data());
  return out;
}

void CPacketCipher::Apply(std::span<uint8_t> data, bool bEncrypt) const {
  des_ctx ctx = MakeContext(m_key);
  // Example: 53 bytes give 6 blocks (48 bytes) and 5 masked bytes. 70 bytes are also capped at 6
  // blocks, which leaves 22 masked bytes. A tail shorter than 8 bytes never goes through DES.
  size_t blocks = std::min(data.size() / DES_BLOCK_SIZE, kMaxDesBlocks);
  size_t desBytes = blocks * DES_BLOCK_SIZE;
  if (bEncrypt) {
    // Works in place, each 8-byte block on its own; a zero length changes nothing.
    des_encrypt(&ctx, desBytes, data.data(), data.data());
  } else {
    des_decrypt(&ctx, desBytes, data.data(), data.data());
  }
  // XOR with the mask undoes itself, so this step is the same in both directions.
  for (size_t i = desBytes; i < data.size(); ++i) data[i] ^= m_byMask;
}

Proof ComputeProof(const DesBlock& challenge, const Password& password, bool bEncryptVersion) {
  Proof proof;
  for (size_t half = 0; half < 2; ++half) {
    DesKey key;
    // Password bytes 0-7 key proof bytes 0-7, and password bytes 8-15 key proof bytes 8-15.
    std::copy_n(password.begin() + static_cast<std::ptrdiff_t>(half * 8), 8, key.begin());
    if (bEncryptVersion) {
      // The shift drops each byte's top bit and moves the low bit, which DES ignores, into a bit
      // it uses.
      for (auto& b : key) b = static_cast<uint8_t>(b << 1);
    }
    DesBlock part = DesEncrypt(key, challenge);
    std::copy(part.begin(), part.end(), proof.begin() + static_cast<std::ptrdiff_t>(half * 8));
  }
  return proof;
}

Proof ComputeMediaProof(const DesBlock& challenge, const Password& password, bool bEncryptVersion) {
  DesBlock block = challenge;
  const uint32_t addends[2] = {kProofAddend1, kProofAddend2};
  for (size_t half = 0; half < 2; ++half) {
    uint8_t* p = block.data() + half * 4;
    uint32_t value = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                     static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    value += addends[half];
    // Written back little-endian. The sum wraps modulo 2^32, so 0xFFFFFFFF plus 1 becomes 0.
    for (size_t i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(value >> (8 * i));
  }
  return ComputeProof(block, password, bEncryptVersion);
}

}  // namespace camsim
