// Lookup of key names in the key table.
#include <algorithm>
#include <iterator>

#include "lang/TextIds.h"

namespace {
constexpr TextKey kTextKeys[] = {
#define TEXT_KEY(name, id) {#name, id},
#include "lang/TextKeys.def"
#undef TEXT_KEY
};

// Ids must be unique: the table files map names to ids one to one.
constexpr bool IdsStrictlyAscending() {
  for (size_t i = 1; i < std::size(kTextKeys); ++i) {
    if (kTextKeys[i].dwId <= kTextKeys[i - 1].dwId) return false;
  }
  return true;
}
static_assert(IdsStrictlyAscending(), "text ids must be unique and listed in ascending order");

bool SameName(std::string_view szName, std::u16string_view szKey) {
  return std::equal(szName.begin(), szName.end(), szKey.begin(), szKey.end(), [](char c, char16_t w) {
    return static_cast<char16_t>(static_cast<unsigned char>(c)) == w;
  });
}
}  // namespace

std::span<const TextKey> TextKeys() { return kTextKeys; }

uint32_t FindTextId(std::u16string_view szKey) {
  const auto it = std::find_if(std::begin(kTextKeys), std::end(kTextKeys),
                               [&](const TextKey& key) { return SameName(key.szName, szKey); });
  return it == std::end(kTextKeys) ? 0 : it->dwId;
}
