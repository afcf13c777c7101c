/*
 * Checks the password proof that PasswordInfo keeps. ComputePasswordProof is compared with
 * independently computed values, and TestPassword with a stored verifier. Further tests show how
 * StorePassword, RenewEncryptedID and ComputeEncryptedID fill in the input password and the proof.
 * The renewal tests install proof addends in the global key store and reset it afterwards, since
 * the renewed proof depends on them. The last test checks that PrintInfo's log output omits the
 * password, the proof, the challenge and the verifier.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "LogCapture.h"
#include "device/PasswordInfo.h"
#include "protocol/ProtocolKeyStore.h"

namespace {

using Bytes16 = std::array<uint8_t, 16>;
using Bytes8 = std::array<uint8_t, 8>;

// Reads N bytes as 2N hex digits; a shorter string makes substr or stoul throw, so every hex
// constant below must be exactly 2N digits long.
template <size_t N>
std::array<uint8_t, N> FromHex(const std::string& szHex) {
  std::array<uint8_t, N> bytes{};
  for (size_t i = 0; i < N; ++i)
    bytes[i] = static_cast<uint8_t>(std::stoul(szHex.substr(2 * i, 2), nullptr, 16));
  return bytes;
}

// Copies the text without its terminator, leaving the remaining bytes zero.
Bytes16 Password(const char* szText) {
  Bytes16 password{};
  std::memcpy(password.data(), szText, std::strlen(szText));
  return password;
}

// Expected proofs computed outside the program: openssl enc -des-ecb -nopad on the block, once with
// each 8-byte half of the password as key (shifted left by hand where doubling applies).
struct ProofCase {
  const char* szName;
  const char* szPassword;  // 16 bytes, hex
  bool bEncryptVersion;
  const char* szBlock;
  const char* szProof;
};
// The second and third cases share the password and the block and differ only in the doubling
// flag, which isolates the flag's effect.
const ProofCase kProofCases[] = {
    {"plain text password", "73656372657400000000000000000000", false, "1122334455667788",
     "12a30ba47c8a0c38cd72dfc6e6d040a4"},
    {"no doubling keeps the top bits", "8041C301FF7F00108080808080808080", false, "A1B2C3D4E5F60718",
     "08bfd8cee2f4d1d3bac5e1a9176ad897"},
    // Doubled keys 00828602FEFE0020 and 0000000000000000: every 0x80 byte becomes 0x00.
    {"doubling drops the top bits", "8041C301FF7F00108080808080808080", true, "A1B2C3D4E5F60718",
     "d8401d79836439f25fc5d85a0b89cbfd"},
};

TEST(PasswordInfoTest, ProofMatchesIndependentDes) {
  for (const ProofCase& c : kProofCases) {
    SCOPED_TRACE(c.szName);
    const Bytes16 password = FromHex<16>(c.szPassword);
    const Bytes8 block = FromHex<8>(c.szBlock);
    Bytes16 proof{};
    ComputePasswordProof(block.data(), password.data(), c.bEncryptVersion, proof.data());
    EXPECT_EQ(proof, FromHex<16>(c.szProof));
  }
}

// Fills in the challenge and the verifier by raw byte copy, as if received from the camera; the
// password and proof fields stay as constructed.
PasswordInfo WithVerifier(const Bytes8& challenge, const Bytes16& verifier, uint8_t bEncryptVersion) {
  PasswordInfo info;
  std::memcpy(info.ulSequenceId, challenge.data(), challenge.size());
  std::memcpy(info.pszEncryptedSourceId, verifier.data(), verifier.size());
  info.bEncryptVersion = bEncryptVersion;
  return info;
}

TEST(PasswordInfoTest, TestPasswordComparesTheProofWithTheVerifier) {
  for (const ProofCase& c : kProofCases) {
    SCOPED_TRACE(c.szName);
    const PasswordInfo info =
        WithVerifier(FromHex<8>(c.szBlock), FromHex<16>(c.szProof), c.bEncryptVersion ? 1 : 0);
    // Each case's verifier is a real proof, and HasPassword must report it.
    EXPECT_TRUE(info.HasPassword());
    EXPECT_TRUE(info.TestPassword(FromHex<16>(c.szPassword).data()));
    Bytes16 wrong = FromHex<16>(c.szPassword);
    wrong[15] ^= 0x02;  // a key bit, not a parity bit
    EXPECT_FALSE(info.TestPassword(wrong.data()));
  }
}

// An all-zero verifier means no password is set, and TestPassword then accepts any input.
TEST(PasswordInfoTest, AllZeroVerifierAcceptsAnyPasswordAndKeepsTheProof) {
  PasswordInfo info = WithVerifier(FromHex<8>("1122334455667788"), Bytes16{}, 0);
  EXPECT_FALSE(info.HasPassword());
  EXPECT_TRUE(info.TestPassword(Password("anything").data()));
  // With no verifier, storing writes neither password nor proof: both fields stay zero.
  info.StorePassword(Password("anything").data());
  for (size_t i = 0; i < PASSWORD_BYTES; ++i) {
    EXPECT_EQ(info.pszInputPassword[i], 0) << i;
    EXPECT_EQ(info.pbEncryptedID[i], 0) << i;
  }
}

class RenewalTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ProtocolKeys keys;
    keys.proofAddend1 = 1;           // carries through all four bytes of 0xFFFFFFFF and wraps
    keys.proofAddend2 = 0x01000000;  // touches only the last byte: proves the little-endian read
    SetProtocolKeys(keys);
  }
  // This resets to default keys rather than to saved ones, so the addends do not reach other
  // tests.
  void TearDown() override { SetProtocolKeys(ProtocolKeys{}); }
};

// Challenge FFFFFFFF 01020304 advanced by the addends is 00000000 01020305; "secret"'s proof of
// that block (openssl des-ecb, keys 7365637265740000 and 0000000000000000):
const char* const kRenewedProof = "d4710c25e86694ccaf67774cb9221395";

// The stored proof is the proof of the advanced challenge, not of the challenge itself, which
// stays as the verifier was computed on.
TEST_F(RenewalTest, StoreKeepsAPassingPasswordAndRenewsTheProof) {
  const Bytes8 challenge = FromHex<8>("FFFFFFFF01020304");
  Bytes16 verifier{};
  ComputePasswordProof(challenge.data(), Password("secret").data(), false, verifier.data());
  PasswordInfo info = WithVerifier(challenge, verifier, 0);

  info.StorePassword(Password("secret").data());
  EXPECT_EQ(0, std::memcmp(info.pszInputPassword, Password("secret").data(), PASSWORD_BYTES));
  EXPECT_EQ(0, std::memcmp(info.pbEncryptedID, FromHex<16>(kRenewedProof).data(), PASSWORD_BYTES));
  // The challenge itself is left as received.
  EXPECT_EQ(0, std::memcmp(info.ulSequenceId, challenge.data(), challenge.size()));
}

TEST_F(RenewalTest, FailingPasswordIsNotStoredButTheProofIsRenewedFromTheKeptOne) {
  const Bytes8 challenge = FromHex<8>("FFFFFFFF01020304");
  Bytes16 verifier{};
  ComputePasswordProof(challenge.data(), Password("secret").data(), false, verifier.data());
  PasswordInfo info = WithVerifier(challenge, verifier, 0);
  info.StorePassword(Password("secret").data());

  // Zeroing the proof shows that the failing store still recomputes it, from the kept password.
  std::memset(info.pbEncryptedID, 0, PASSWORD_BYTES);
  info.StorePassword(Password("wrong").data());
  EXPECT_EQ(0, std::memcmp(info.pszInputPassword, Password("secret").data(), PASSWORD_BYTES));
  EXPECT_EQ(0, std::memcmp(info.pbEncryptedID, FromHex<16>(kRenewedProof).data(), PASSWORD_BYTES));
}

TEST_F(RenewalTest, ForcedComputationIgnoresAMissingVerifier) {
  PasswordInfo info = WithVerifier(FromHex<8>("FFFFFFFF01020304"), Bytes16{}, 0);
  std::memcpy(info.pszInputPassword, Password("secret").data(), PASSWORD_BYTES);
  // Renewal alone leaves the proof zero because the verifier is missing; ComputeEncryptedID
  // computes it regardless.
  info.RenewEncryptedID();
  EXPECT_EQ(0, std::memcmp(info.pbEncryptedID, Bytes16{}.data(), PASSWORD_BYTES));
  info.ComputeEncryptedID();
  EXPECT_EQ(0, std::memcmp(info.pbEncryptedID, FromHex<16>(kRenewedProof).data(), PASSWORD_BYTES));
}

// The dump leaves out the password, the proof, and the challenge and verifier (together they
// allow an offline password search).
TEST_F(RenewalTest, PrintInfoLeavesOutEverythingThePasswordCanBeFoundFrom) {
  const Bytes8 challenge = FromHex<8>("FFFFFFFF01020304");
  Bytes16 verifier{};
  ComputePasswordProof(challenge.data(), Password("secret").data(), false, verifier.data());
  PasswordInfo info = WithVerifier(challenge, verifier, 0);
  info.StorePassword(Password("secret").data());

  CLogCapture log(5);
  info.PrintInfo();
  EXPECT_TRUE(log.Contains("PasswordInfo::PrintInfo: bEncryptVersion:0, HasPassword():1"));
  static const char kDigits[] = "0123456789ABCDEF";
  std::string szVerifierHex;
  // Upper-case hex of the verifier, in the same form as the other hex strings checked.
  for (uint8_t by : verifier) szVerifierHex += {kDigits[by >> 4], kDigits[by & 0x0F]};
  const struct {
    const char* pszWhat;
    std::string szText;
  } secrets[] = {
      {"password", "secret"},
      {"password in hex", "736563726574"},
      {"raw proof", std::string(reinterpret_cast<const char*>(info.pbEncryptedID), 8)},
      {"proof in hex", "D4710C25"},
      {"challenge words", "67305985"},
      {"verifier in hex", szVerifierHex},
  };
  for (const auto& secret : secrets) EXPECT_FALSE(log.Contains(secret.szText)) << secret.pszWhat;
  // The proof prefix is checked in lower case too, since the list above has only its upper-case
  // form.
  EXPECT_FALSE(log.Contains("d4710c25"));
}

}  // namespace
