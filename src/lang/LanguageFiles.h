#pragma once
// Language files for languages without a built-in table: file name and ISO 639 code by language id.
#include <array>
#include <cstdint>

struct LanguageFileEntry {
  uint16_t wLanguageId;     // full id for the first two entries, else the primary language id
  const char* pszFileName;  // in the language-file folder
  const char* pszIsoCode;   // ISO 639 code of the language; empty for the two Chinese entries
};

extern const std::array<LanguageFileEntry, 63> kLanguageFiles;

// Primary language of a language id: its low 8 bits.
constexpr uint16_t PrimaryLanguage(uint16_t wLanguageId) { return wLanguageId & 0xFF; }

// First entry whose id equals the id or its primary language; nullptr when there is none.
const LanguageFileEntry* FindLanguageFile(uint16_t wLanguageId);
