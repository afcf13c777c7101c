#pragma once
// A camera's password state: the challenge and verifier from discovery, the user's password and the
// proof sent with every start-media request. The password and the proof are never logged.
#include <cstddef>
#include <cstdint>
#include <string>

#include "protocol/CameraItem.h"
#include "protocol/FieldWidths.h"

constexpr size_t PASSWORD_CHALLENGE_BYTES = 8;

// Proof of a password: DES of the 8-byte block under password bytes 0-7, followed by DES of the
// same block under bytes 8-15. With bEncryptVersion every key byte is shifted left by one bit first.
void ComputePasswordProof(const uint8_t* pBlock, const uint8_t* pPassword, bool bEncryptVersion,
                          uint8_t* pProof);

struct PasswordInfo {
  uint32_t ulSequenceId[2] = {};                                 // the challenge, wire byte order
  uint8_t pszEncryptedSourceId[CAMERA_VERIFIER_BYTES + 1] = {};  // the verifier
  uint8_t pbEncryptedID[PASSWORD_BYTES + 1] = {};                // the proof
  uint8_t pszInputPassword[PASSWORD_BYTES + 1] = {};             // zero-padded
  uint8_t bEncryptVersion = 0;                                   // key-byte doubling

  // The verifier has a non-zero byte.
  bool HasPassword() const;
  // True for an all-zero verifier, or when the password's proof of the challenge is the verifier.
  bool TestPassword(const uint8_t* pPassword) const;
  // Keeps the password when the camera has one and the password passes; renews the proof in any case.
  void StorePassword(const uint8_t* pPassword);
  // ComputeEncryptedID when the camera has a verifier; without one the previous proof stays.
  void RenewEncryptedID();
  // Proof of the stored password over the challenge advanced by the protocol's two addends.
  void ComputeEncryptedID();

  void PrintInfo() const;
};
