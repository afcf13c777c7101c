#pragma once
// DES on single 8-byte blocks (nettle), the packet cipher of the encrypted channel and the
// password proof that cameras publish as their verifier.
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace camsim {

using DesKey = std::array<uint8_t, 8>;
using DesBlock = std::array<uint8_t, 8>;
using Password = std::array<uint8_t, 16>;  // zero-padded
using Proof = std::array<uint8_t, 16>;

DesBlock DesEncrypt(const DesKey& key, const DesBlock& block);

// The first min(n / 8, 6) blocks go through DES under the key; every byte after them is XORed
// with the mask. Callers pass the datagram without its first byte.
class CPacketCipher {
 public:
  CPacketCipher(const DesKey& key, uint8_t byMask) : m_key(key), m_byMask(byMask) {}
  void Encrypt(std::span<uint8_t> data) const { Apply(data, true); }
  void Decrypt(std::span<uint8_t> data) const { Apply(data, false); }

 private:
  void Apply(std::span<uint8_t> data, bool bEncrypt) const;
  DesKey m_key;
  uint8_t m_byMask;
};

// DES of the 8-byte challenge under each password half; with bEncryptVersion set every key byte
// is shifted left by one bit first.
Proof ComputeProof(const DesBlock& challenge, const Password& password, bool bEncryptVersion);

// The two addends of the media proof, the client's defaults.
constexpr uint32_t kProofAddend1 = 0x1F2E3D4C;
constexpr uint32_t kProofAddend2 = 0x5B6A7988;

// The proof that media requests carry: ComputeProof over the challenge whose two halves, read as
// little-endian 32-bit numbers, are each advanced by their addend.
Proof ComputeMediaProof(const DesBlock& challenge, const Password& password, bool bEncryptVersion);

}  // namespace camsim
