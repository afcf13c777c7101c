// The envelope of online datagrams: the cipher of the encrypted channel and the header check.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "net/ParserException.h"
#include "protocol/CommandHeader.h"
#include "protocol/PacketCipher.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* pData, size_t nSize) {
  const std::vector<uint8_t> original(pData, pData + nSize);
  // Enciphering and deciphering give the datagram back.
  std::vector<uint8_t> roundTrip = original;
  EncipherDatagram(roundTrip.data(), roundTrip.size());
  DecipherDatagram(roundTrip.data(), roundTrip.size());
  if (roundTrip != original) std::abort();

  std::vector<uint8_t> deciphered = original;
  DecipherDatagram(deciphered.data(), deciphered.size());
  for (const std::vector<uint8_t>* pDatagram :
       {&original, static_cast<const std::vector<uint8_t>*>(&deciphered)}) {
    try {
      CommandHeader header;
      if (ParseHeader(pDatagram->data(), pDatagram->size(), 0x7F000001, header) &&
          header.pBody + header.nBodyLength > pDatagram->data() + pDatagram->size())
        std::abort();  // a body past the datagram
    } catch (const CParserException&) {
    }
  }
  return 0;
}
