#pragma once
// The language tables built into the program (resources/lang, embedded at build time): 129 Traditional
// Chinese (zh-TW.txt), 130 Simplified Chinese (zh-CN.txt), 132 English (en.txt).
#include <cstdint>
#include <span>

// Bytes of a built-in table; empty when the program carries no table of that number.
std::span<const uint8_t> FindLanguageResource(uint32_t nResourceId);
