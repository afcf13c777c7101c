#pragma once
// The 16-byte header of online command datagrams: building requests and checking answers.
#include <cstddef>
#include <cstdint>

constexpr size_t COMMAND_BUFFER_SIZE = 2560;  // largest datagram in either direction
constexpr size_t COMMAND_HEADER_SIZE = 16;
constexpr size_t MAX_COMMAND_BODY = COMMAND_BUFFER_SIZE - COMMAND_HEADER_SIZE;
constexpr uint8_t COMMAND_MAGIC = 0x90;
constexpr uint32_t BROADCAST_DESTINATION = 0xFFFFFFFF;

// Writes header and body into pBuffer (at most COMMAND_BUFFER_SIZE bytes of it are used) and
// returns the total length. dwSourceAddress is written big-endian, dwDestId as the camera's raw
// id bytes (0 for all cameras). Throws CParserException when the body does not fit.
size_t BuildCommand(uint8_t* pBuffer, size_t nCapacity, uint8_t byCode, uint32_t dwSourceAddress,
                    uint32_t dwDestId, const uint8_t* pBody, size_t nBodyLength);

enum class HeaderRejection {
  None,
  Ignored,             // first byte 0x5B: dropped without a message
  BadMagic,            // first byte other than the magic
  ForeignDestination,  // addressed to another client
};

struct CommandHeader {
  HeaderRejection enRejection = HeaderRejection::None;
  uint8_t byCode = 0;
  uint32_t dwSourceId = 0;     // the camera id, raw
  uint32_t dwDestination = 0;  // IPv4, host order
  const uint8_t* pBody = nullptr;
  size_t nBodyLength = 0;
};

// Checks a received (already deciphered) datagram. Returns true when it is for this client,
// false when it is dropped (the reason in header.enRejection). Throws CParserException when the
// datagram is shorter than the header.
bool ParseHeader(const uint8_t* pDatagram, size_t nLength, uint32_t dwLocalAddress, CommandHeader& header);
