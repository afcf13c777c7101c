#pragma once
// CRC-32/ISO-HDLC (reflected polynomial 0xEDB88320, initial 0xFFFFFFFF, final complement).
#include <cstddef>
#include <cstdint>

uint32_t Crc32(const void* pData, size_t n);
