#pragma once
// Packet cipher of the encrypted channel: DES on at most the first six 8-byte blocks under the
// packet key, every further byte XORed with the packet mask. In place; nothing for null or empty.
#include <cstddef>
#include <cstdint>

void PacketEncrypt(uint8_t* p, size_t n);
void PacketDecrypt(uint8_t* p, size_t n);

// The cipher covers a whole datagram except its first (magic) byte.
void EncipherDatagram(uint8_t* pDatagram, size_t nLength);
void DecipherDatagram(uint8_t* pDatagram, size_t nLength);
