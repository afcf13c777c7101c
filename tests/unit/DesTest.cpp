#include <gtest/gtest.h>

#include <array>
#include <string>

#include "protocol/Des.h"

namespace {

using Block = std::array<uint8_t, 8>;

Block FromHex(const std::string& szHex) {
  Block block{};
  for (size_t i = 0; i < block.size(); ++i)
    block[i] = static_cast<uint8_t>(std::stoul(szHex.substr(2 * i, 2), nullptr, 16));
  return block;
}

struct DesVector {
  const char* szKey;
  const char* szPlain;
  const char* szCipher;
};

// Published known answers: the classic worked example, and entries of the NIST SP 800-17 tables
// (variable plaintext and variable key under the weak key 0101010101010101, permutation and
// substitution tests). Each one was also checked with openssl des-ecb.
const DesVector kVectors[] = {
    {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
    {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
    {"0101010101010101", "4000000000000000", "DD7F121CA5015619"},
    {"0101010101010101", "0000000000000001", "166B40B44ABA4BD6"},
    {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
    {"4001010101010101", "0000000000000000", "0EEC1487DD8C26D5"},
    {"0101010101010180", "0000000000000000", "9CC62DF43B6EED74"},
    {"1046913489980131", "0000000000000000", "88D55E54F54C97B4"},
    {"7CA110454A1A6E57", "01A1D6D039776742", "690F5B0D9A26939B"},
    {"0131D9619DC1376E", "5CD54CA83DEF57DA", "7A389D10354BD271"},
};

TEST(DesTest, KnownAnswersBothDirections) {
  for (const DesVector& v : kVectors) {
    SCOPED_TRACE(std::string(v.szKey) + " " + v.szPlain);
    const Block key = FromHex(v.szKey), plain = FromHex(v.szPlain), cipher = FromHex(v.szCipher);
    const CDesKey schedule = DesSetKey(key.data());
    Block out{};
    DesEncryptBlock(schedule, plain.data(), out.data());
    EXPECT_EQ(out, cipher);
    DesDecryptBlock(schedule, cipher.data(), out.data());
    EXPECT_EQ(out, plain);

    Block inPlace = plain;
    DesEncryptBlock(schedule, inPlace.data(), inPlace.data());
    EXPECT_EQ(inPlace, cipher);
  }
}

// The low bit of each key byte is parity: flipping it must not change the result.
TEST(DesTest, ParityBitsAreIgnored) {
  for (const DesVector& v : kVectors) {
    SCOPED_TRACE(v.szKey);
    Block key = FromHex(v.szKey);
    for (uint8_t& b : key) b ^= 0x01;
    Block out{};
    DesEncryptBlock(DesSetKey(key.data()), FromHex(v.szPlain).data(), out.data());
    EXPECT_EQ(out, FromHex(v.szCipher));
  }
}

}  // namespace
