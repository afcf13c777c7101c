#pragma once
// An SD-download datagram: a run of sub-packets, each a 20-byte sub-header (total length, send
// sequence, two record words) followed by one media frame.
#include <cstdint>
#include <functional>

#include "media/DownloadFrame.h"

// Record-protocol version from which bits 16-23 of a sub-packet's length are sent.
constexpr uint16_t DOWNLOAD_LENGTH_HIGH_VERSION = 4;

// Decodes the sub-packets in order and calls onFrame for each. Stops at the first sub-packet whose
// length is below 21 or beyond the datagram, or whose frame does not decode, and returns false
// (logged); true when every sub-packet was handed on. Throws CParserException when a frame header
// is cut.
bool ForEachDownloadFrame(uint8_t* pData, uint32_t nLength, uint16_t usMsVersion,
                          const std::function<void(DownloadFrame& frame, uint32_t uSendSeq)>& onFrame);
