#pragma once
// Parser of the language table format: UTF-16LE text with a byte-order mark, CR LF line ends; each line
// a key, spaces or tabs, then the text, in which a backslash and "n" stand for CR LF. A bare LF also
// ends a line.
#include <cstdint>
#include <span>
#include <string>
#include <unordered_map>

using TextMap = std::unordered_map<uint32_t, std::u16string>;

// Longest line the parser takes; the rest of a longer line is dropped.
constexpr size_t kMaxLanguageLineLength = 1199;

// Adds id -> text for every line whose key is in the key table and that has a text; later lines of the
// same key replace earlier ones.
void ParseLanguageTable(std::span<const uint8_t> bytes, TextMap& texts);
