#pragma once
// Picture size from the stream header at the start of a key frame's picture data: the cameras'
// MPEG-4 video object layer header (fixed bit positions) and the H.264 sequence parameter set
// behind its 4-byte start code. A reader never reads past nLength bytes; a value it could not read
// stays as the caller set it.
#include <cstddef>
#include <cstdint>

void ReadMpeg4PictureSize(const uint8_t* pHeader, size_t nLength, uint32_t& ulWidth, uint32_t& ulHeight);
void ReadH264PictureSize(const uint8_t* pHeader, size_t nLength, uint32_t& ulWidth, uint32_t& ulHeight);
