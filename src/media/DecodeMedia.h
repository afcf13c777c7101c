#pragma once
// The header of a camera media frame: type byte (its mode is the high nibble with bit 0 set),
// sub-sequence, sequence and camera id, then the payload from byte 8.
#include <cstdint>

#include "media/MediaFrame.h"

// Fills the frame from the bytes; false (logged) for a type byte of no known mode. The two words
// of an extension header (modes 0x51 and 0x61) are rewritten in place in host order. Throws
// CParserException when a header field runs past nLength.
bool DecodeMedia(uint8_t* pData, uint32_t nLength, MediaFrame& frame);
