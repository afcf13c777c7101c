#pragma once
// The process-wide language table: texts by id in the current language, English as fallback.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "lang/LanguageParser.h"

// Bytes of a built-in table by resource number (129, 130, 132); empty when there is none.
using LanguageResourceLoader = std::function<std::span<const uint8_t>(uint32_t nResourceId)>;

class CLanguageTable {
 public:
  // Built-in tables come from the loader (by default the ones compiled into the program).
  explicit CLanguageTable(LanguageResourceLoader loadResource = {});

  // True only for the languages with a built-in table: 9, 0x404 and 0x804.
  static bool IsValidLanguage(int nLanguageId);
  // Makes the id current and loads its texts; English texts are loaded once as the fallback.
  void LoadLanguage(uint16_t wLanguageId);
  // Text in the current language, else in English, else empty. Valid until the next LoadLanguage.
  const std::u16string& GetText(uint32_t dwTextId) const;
  uint16_t GetLanguageId() const { return m_wLanguageId; }
  // Folder of the language files of languages without a built-in table; when not set, the folder
  // "lang" beside the program.
  void SetLanguageFolder(const std::filesystem::path& folder) { m_languageFolder = folder; }

 private:
  void LoadTable(uint16_t wLanguageId, TextMap& texts) const;
  void LoadLanguageFile(uint16_t wLanguageId, TextMap& texts) const;

  LanguageResourceLoader m_loadResource;
  uint16_t m_wLanguageId = 9;
  TextMap m_mapCurrent;   // empty while the language is English
  TextMap m_mapFallback;  // English
  std::filesystem::path m_languageFolder;
};

CLanguageTable& GetLanguageTable();

// Text of an id in the current language, else English, else empty.
const std::u16string& GetText(uint32_t dwTextId);

// A camera's 8-bit text as UTF-16: UTF-8 when it is valid UTF-8, else the current language's code page.
std::u16string CameraTextToWide(std::string_view szText);
