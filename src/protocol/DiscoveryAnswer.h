#pragma once
// The discovery answer (code 0x81): body layout and how it updates a camera's record.
#include <cstdint>

#include "net/Packet.h"
#include "protocol/CameraItem.h"
#include "protocol/DatagramContext.h"

constexpr uint16_t LANGUAGE_ENGLISH = 0x409;

// Stores the datagram's receipt (socket, channel, tick) and the body into the record and rebuilds
// its child records. wLanguageId selects the code page of names that are not UTF-8. Throws
// CParserException when a mandatory field is missing; the record is then left as it was.
void ParseDiscoveryAnswer(CPacket& body, CameraItem& item, const DatagramContext& ctx, uint32_t dwTick,
                          uint16_t wLanguageId = LANGUAGE_ENGLISH);
