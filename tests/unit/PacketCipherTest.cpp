/*
 * Checks the packet cipher against nettle's DES, with a fixed test key installed in the global key
 * store. PacketEncrypt and PacketDecrypt are tested for every length up to 100. The datagram
 * variants, which leave the first byte plain and cipher the rest, get their own cases. A short
 * datagram is also shown to fail header parsing after a cipher round trip.
 */
#include <gtest/gtest.h>
#include <nettle/des.h>

#include <algorithm>
#include <vector>

#include "net/ParserException.h"
#include "protocol/CommandHeader.h"
#include "protocol/PacketCipher.h"
#include "protocol/ProtocolKeyStore.h"

namespace {

class PacketCipherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Save the global keys before replacing them, so TearDown can restore them and later tests see
    // the keys they started with.
    m_saved = GetProtocolKeys();
    ProtocolKeys keys;
    keys.packetKey = {0x5E, 0x11, 0xC0, 0x7A, 0x93, 0x2B, 0xE8, 0x46};
    keys.packetMask = 0x3C;
    SetProtocolKeys(keys);
  }
  void TearDown() override { SetProtocolKeys(m_saved); }

  // The cipher computed straight with nettle: DES on the first min(n / 8, 6) blocks, mask after.
  static std::vector<uint8_t> Expected(std::vector<uint8_t> data, bool bEncrypt) {
    const ProtocolKeys& keys = GetProtocolKeys();
    des_ctx ctx;
    des_set_key(&ctx, keys.packetKey.data());
    // Only whole 8-byte blocks are used, capped at six: for 57 bytes, 57 / 8 = 7 blocks is capped
    // to 6, so 48 bytes go through DES and the last 9 are masked.
    const size_t nDes = std::min<size_t>(data.size() / 8, 6) * 8;
    if (bEncrypt)
      des_encrypt(&ctx, nDes, data.data(), data.data());
    else
      des_decrypt(&ctx, nDes, data.data(), data.data());
    for (size_t i = nDes; i < data.size(); ++i) data[i] ^= keys.packetMask;
    return data;
  }

  static std::vector<uint8_t> Pattern(size_t n) {
    std::vector<uint8_t> data(n);
    for (size_t i = 0; i < n; ++i) data[i] = static_cast<uint8_t>(i * 37 + 11);
    return data;
  }

 private:
  ProtocolKeys m_saved;
};

TEST_F(PacketCipherTest, EveryLengthMatchesDesAndMaskAndRoundTrips) {
  for (size_t n = 0; n <= 100; ++n) {
    SCOPED_TRACE(n);
    const std::vector<uint8_t> plain = Pattern(n);
    std::vector<uint8_t> data = plain;
    PacketEncrypt(data.data(), data.size());
    EXPECT_EQ(data, Expected(plain, true));
    PacketDecrypt(data.data(), data.size());
    EXPECT_EQ(data, plain);

    // Deciphering the plain text must also match nettle's decryption, so decryption is checked on
    // its own and not only as the inverse of encryption.
    PacketDecrypt(data.data(), data.size());
    EXPECT_EQ(data, Expected(plain, false));
  }
  PacketEncrypt(nullptr, 10);  // nothing to do, no crash
}

// The datagram's magic byte stays readable; the rest is cipher text.
TEST_F(PacketCipherTest, DatagramKeepsFirstByte) {
  struct Case {
    size_t nLength;
    size_t nDesBytes;  // enciphered by DES after the first byte; the rest is masked
  };
  // Lengths count the magic byte: 57 leaves 56 bytes, whose 7 blocks are capped at 6, giving 48; 5
  // and 1 leave fewer than 8 bytes, so nothing goes through DES.
  const Case cases[] = {{16, 8}, {100, 48}, {5, 0}, {1, 0}, {57, 48}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nLength);
    std::vector<uint8_t> datagram = Pattern(c.nLength);
    datagram[0] = COMMAND_MAGIC;
    const std::vector<uint8_t> plain = datagram;
    EncipherDatagram(datagram.data(), datagram.size());
    EXPECT_EQ(datagram[0], COMMAND_MAGIC);

    std::vector<uint8_t> rest(plain.begin() + 1, plain.end());
    const std::vector<uint8_t> expected = Expected(rest, true);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), datagram.begin() + 1));
    for (size_t i = 1 + c.nDesBytes; i < c.nLength; ++i) EXPECT_EQ(datagram[i], plain[i] ^ 0x3C) << i;

    DecipherDatagram(datagram.data(), datagram.size());
    EXPECT_EQ(datagram, plain);
  }
}

TEST_F(PacketCipherTest, ShortDatagramDecipheredThenFailsTheHeaderCheck) {
  std::vector<uint8_t> datagram = {COMMAND_MAGIC, 0x81, 0, 0, 0};
  EncipherDatagram(datagram.data(), datagram.size());
  DecipherDatagram(datagram.data(), datagram.size());
  CommandHeader header;
  EXPECT_THROW(ParseHeader(datagram.data(), datagram.size(), 0x7F000001, header), CParserException);
}

}  // namespace
