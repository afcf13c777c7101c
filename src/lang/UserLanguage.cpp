/*
 * Maps a POSIX locale name to a language id, and takes the locale from the first of LC_ALL,
 * LC_MESSAGES and LANG that is set and non-empty.
 */
#include "lang/UserLanguage.h"

#include <cstdlib>
#include <string>

#include "lang/LanguageFiles.h"

namespace {
constexpr uint16_t kEnglish = 9;
constexpr uint16_t kSimplifiedChinese = 0x804;
constexpr uint16_t kTraditionalChinese = 0x404;
}  // namespace

uint16_t LanguageIdOfLocale(std::string_view szLocale) {
  // language[_territory][.codeset][@modifier]
  szLocale = szLocale.substr(0, szLocale.find_first_of(".@"));
  const size_t nUnderscore = szLocale.find('_');
  const std::string_view szLanguage = szLocale.substr(0, nUnderscore);
  const std::string_view szTerritory =
      nUnderscore == std::string_view::npos ? std::string_view() : szLocale.substr(nUnderscore + 1);
  if (szLanguage == "zh") {
    const bool bTraditional = szTerritory == "TW" || szTerritory == "HK" || szTerritory == "MO";
    return bTraditional ? kTraditionalChinese : kSimplifiedChinese;
  }
  // Both Norwegian variants go to the "no" entry, which gives id 20.
  if (szLanguage == "nb" || szLanguage == "nn") return LanguageIdOfLocale("no");
  for (const LanguageFileEntry& entry : kLanguageFiles) {
    // The Chinese entries have empty codes; the empty check keeps an empty language name, such as
    // the one from "_US", from matching them.
    if (!szLanguage.empty() && szLanguage == entry.pszIsoCode) return entry.wLanguageId;
  }
  return kEnglish;
}

uint16_t GetUserDefaultUILanguage() {
  for (const char* pszVariable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* pszValue = std::getenv(pszVariable);
    // An empty variable is skipped the same way as an unset one.
    if (pszValue && *pszValue) return LanguageIdOfLocale(pszValue);
  }
  return kEnglish;
}
