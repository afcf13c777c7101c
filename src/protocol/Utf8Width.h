#pragma once
// Byte widths of text fields: the camera keeps a text in a fixed number of bytes of UTF-8, so an
// edit must refuse what does not fit rather than have it cut, and a cut, where one is needed, never
// splits a character.
#include <cstddef>
#include <string_view>

// Length of the longest prefix of a UTF-8 text that fits nBytes without splitting a character.
size_t Utf8Prefix(std::string_view text, size_t nBytes);
// Bytes the UTF-16 text takes as UTF-8; a lone surrogate counts as the three bytes of the
// replacement character it becomes.
size_t Utf8Length(std::u16string_view text);
