/*
 * Checks a password against a camera's verifier and derives the proof sent to the camera. Both
 * come from ComputePasswordProof, as two DES encryptions of an 8-byte challenge block.
 * TestPassword encrypts the raw challenge and compares the result with the verifier. StorePassword
 * keeps a password that passes, and ComputeEncryptedID then encrypts the challenge, advanced by
 * the two protocol addends, under the stored password. Key copies and scratch blocks are wiped
 * after use.
 */
#include "device/PasswordInfo.h"

#include <cstring>

#include "log/DebugLog.h"
#include "platform/SecureWipe.h"
#include "protocol/Des.h"
#include "protocol/ProtocolKeyStore.h"

namespace {

// Builds the word from bytes without regard to host order: bytes 01 02 03 04 give 0x04030201.
uint32_t ReadLittleEndian(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}

void WriteLittleEndian(uint32_t v, uint8_t* p) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

void ComputePasswordProof(const uint8_t* pBlock, const uint8_t* pPassword, bool bEncryptVersion,
                          uint8_t* pProof) {
  for (size_t half = 0; half < 2; ++half) {
    uint8_t key[DES_BLOCK_BYTES];
    std::memcpy(key, pPassword + half * DES_BLOCK_BYTES, DES_BLOCK_BYTES);
    if (bEncryptVersion) {
      // The left shift drops each byte's top bit, so 0x81 becomes 0x02.
      for (uint8_t& b : key) b = static_cast<uint8_t>(b << 1);
    }
    DesEncryptBlock(DesSetKey(key), pBlock, pProof + half * DES_BLOCK_BYTES);
    SecureWipe(key, sizeof key);
  }
}

bool PasswordInfo::HasPassword() const {
  for (size_t i = 0; i < CAMERA_VERIFIER_BYTES; ++i) {
    if (pszEncryptedSourceId[i] != 0) return true;
  }
  return false;
}

bool PasswordInfo::TestPassword(const uint8_t* pPassword) const {
  if (!HasPassword()) return true;
  uint8_t block[PASSWORD_CHALLENGE_BYTES];
  // The challenge words are copied as their bytes lie in memory, so the block keeps the wire
  // order.
  std::memcpy(block, ulSequenceId, sizeof block);
  uint8_t proof[PASSWORD_BYTES];
  ComputePasswordProof(block, pPassword, bEncryptVersion != 0, proof);
  const bool bMatch = std::memcmp(proof, pszEncryptedSourceId, CAMERA_VERIFIER_BYTES) == 0;
  SecureWipe(proof, sizeof proof);
  return bMatch;
}

void PasswordInfo::StorePassword(const uint8_t* pPassword) {
  // The password is kept only when the camera has a verifier; without one, pszInputPassword stays
  // as it was.
  if (HasPassword() && TestPassword(pPassword)) std::memcpy(pszInputPassword, pPassword, PASSWORD_BYTES);
  RenewEncryptedID();
}

void PasswordInfo::RenewEncryptedID() {
  if (HasPassword()) ComputeEncryptedID();
}

void PasswordInfo::ComputeEncryptedID() {
  const ProtocolKeys& keys = GetProtocolKeys();
  uint8_t block[PASSWORD_CHALLENGE_BYTES];
  std::memcpy(block, ulSequenceId, sizeof block);
  // Each half is read as a little-endian word and its addend is added modulo 2^32, so the bytes
  // sent do not depend on host order.
  WriteLittleEndian(ReadLittleEndian(block) + keys.proofAddend1, block);
  WriteLittleEndian(ReadLittleEndian(block + 4) + keys.proofAddend2, block + 4);
  ComputePasswordProof(block, pszInputPassword, bEncryptVersion != 0, pbEncryptedID);
  SecureWipe(block, sizeof block);
}

void PasswordInfo::PrintInfo() const {
  if (GetLogLevel() < 4) return;
  // The challenge and the verifier stay out of the log: together they allow an offline search for
  // the password.
  WriteDebugLog(4, "PasswordInfo::PrintInfo: bEncryptVersion:%d, HasPassword():%d", bEncryptVersion,
                HasPassword() ? 1 : 0);
}
