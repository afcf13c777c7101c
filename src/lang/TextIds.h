#pragma once
// Numeric ids of the language table keys (IDS_...). Code refers to texts by these ids only; the key
// names appear in the table files. The keys are listed in TextKeys.def.
#include <cstdint>
#include <span>
#include <string_view>

#define TEXT_KEY(name, id) constexpr uint32_t name = id;
#include "lang/TextKeys.def"
#undef TEXT_KEY

// One entry of the key table: a key name and its text id.
struct TextKey {
  std::string_view szName;
  uint32_t dwId;
};

// Every key, in id order.
std::span<const TextKey> TextKeys();
// Id of a key name (compared exactly), 0 when the name is not in the key table.
uint32_t FindTextId(std::u16string_view szKey);
