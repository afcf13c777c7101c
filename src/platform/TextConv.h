#pragma once
// Conversions between UTF-8, UTF-16 and the 8-bit code pages of the cameras' texts.
#include <cstdint>
#include <string>
#include <string_view>

// UTF-8 to UTF-16; each invalid byte sequence becomes U+FFFD.
std::u16string Utf8ToUtf16(std::string_view szText);
// UTF-16 to UTF-8 (for output and files); an unpaired surrogate becomes U+FFFD.
std::string Utf16ToUtf8(std::u16string_view szText);
// True when the bytes are well-formed UTF-8: no overlong forms, surrogates or values above U+10FFFF.
bool IsValidUtf8(std::string_view szText);

// iconv name of the 8-bit code page used with a language: GBK for 0x804, BIG5 for 0x404, else CP1252.
const char* CodePageOfLanguage(uint16_t wLanguageId);
// 8-bit camera text, which ends at its first NUL: taken as UTF-8 when it is well-formed UTF-8, else
// decoded from the code page of the language. Bytes the code page cannot decode become U+FFFD.
std::u16string CameraTextToUtf16(std::string_view szText, uint16_t wLanguageId);
