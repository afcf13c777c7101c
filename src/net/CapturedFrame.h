#pragma once
// Reading of one captured Ethernet frame that carries an IPv4 UDP datagram.
#include <cstddef>
#include <cstdint>
#include <optional>

struct CapturedDatagram {
  const uint8_t* pPayload;
  int nLength;
  uint32_t dwSourceNet;      // network order, as in the frame
  uint16_t usSourcePortNet;  // network order, as in the frame
  uint16_t usDestPort;       // host order
};

// The capture filter guarantees IPv4 and UDP. IP fragments, frames whose captured bytes end before
// the announced payload, with a bad header length, or with a UDP length over 1500 are dropped.
std::optional<CapturedDatagram> ReadCapturedFrame(const uint8_t* pFrame, size_t nCaptured);
