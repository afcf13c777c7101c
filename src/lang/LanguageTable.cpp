/*
 * Keeps the current language's texts plus an English fallback. Each is loaded either from a
 * built-in table (English and the two Chinese variants, through the resource loader) or from a
 * language file in the language folder. GetText looks in the current map first, then the fallback.
 * One static table serves the whole process through GetLanguageTable and the free GetText, and
 * texts exist only after LoadLanguage has run.
 */
#include "lang/LanguageTable.h"

#include <fstream>
#include <iterator>
#include <vector>

#include "lang/LanguageFiles.h"
#include "lang/LanguageResources.h"
#include "platform/Paths.h"
#include "platform/TextConv.h"

namespace {
constexpr uint16_t kEnglish = 9;
constexpr uint16_t kChinese = 4;
constexpr uint16_t kSimplifiedChinese = 0x804;
constexpr uint32_t kResourceTraditionalChinese = 129;
constexpr uint32_t kResourceSimplifiedChinese = 130;
constexpr uint32_t kResourceEnglish = 132;
}  // namespace

CLanguageTable::CLanguageTable(LanguageResourceLoader loadResource)
    : m_loadResource(loadResource ? std::move(loadResource) : LanguageResourceLoader(FindLanguageResource)) {}

bool CLanguageTable::IsValidLanguage(int nLanguageId) {
  return nLanguageId == 9 || nLanguageId == 0x404 || nLanguageId == 0x804;
}

void CLanguageTable::LoadLanguage(uint16_t wLanguageId) {
  // Any English variant, for example 0x409 with primary 9, is stored as plain 9 with an empty
  // current map, so lookups fall through to the fallback and English is not parsed twice.
  if (wLanguageId == kEnglish || PrimaryLanguage(wLanguageId) == kEnglish) {
    m_wLanguageId = kEnglish;
    m_mapCurrent.clear();
  } else if (wLanguageId != m_wLanguageId) {
    m_wLanguageId = wLanguageId;
    m_mapCurrent.clear();
    LoadTable(wLanguageId, m_mapCurrent);
  }
  // Loaded on the first call; while it stays empty, for example with no built-in English table,
  // each call tries again.
  if (m_mapFallback.empty()) LoadTable(kEnglish, m_mapFallback);
}

void CLanguageTable::LoadTable(uint16_t wLanguageId, TextMap& texts) const {
  const uint16_t wPrimary = PrimaryLanguage(wLanguageId);
  if (wPrimary == kChinese || wPrimary == kEnglish) {
    // For Chinese, only 0x804 takes table 130; every other Chinese id, such as 0x404 or 0x0C04,
    // takes 129.
    const uint32_t nResource = wPrimary == kEnglish                ? kResourceEnglish
                               : wLanguageId == kSimplifiedChinese ? kResourceSimplifiedChinese
                                                                   : kResourceTraditionalChinese;
    ParseLanguageTable(m_loadResource(nResource), texts);
  } else {
    LoadLanguageFile(wLanguageId, texts);
  }
}

void CLanguageTable::LoadLanguageFile(uint16_t wLanguageId, TextMap& texts) const {
  const LanguageFileEntry* pEntry = FindLanguageFile(wLanguageId);
  // An id without a file entry, or a file that cannot be opened, leaves the map unchanged, so
  // GetText falls back to English.
  if (!pEntry) return;
  const std::filesystem::path folder =
      m_languageFolder.empty() ? Paths::ProgramDir() / "lang" : m_languageFolder;
  std::ifstream file(folder / pEntry->pszFileName, std::ios::binary);
  if (!file) return;
  const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  ParseLanguageTable(bytes, texts);
}

const std::u16string& CLanguageTable::GetText(uint32_t dwTextId) const {
  // The empty string is static, so the reference returned for a missing id stays valid.
  static const std::u16string kEmpty;
  if (const auto it = m_mapCurrent.find(dwTextId); it != m_mapCurrent.end()) return it->second;
  if (const auto it = m_mapFallback.find(dwTextId); it != m_mapFallback.end()) return it->second;
  return kEmpty;
}

CLanguageTable& GetLanguageTable() {
  static CLanguageTable table;
  return table;
}

const std::u16string& GetText(uint32_t dwTextId) { return GetLanguageTable().GetText(dwTextId); }

std::u16string CameraTextToWide(std::string_view szText) {
  return CameraTextToUtf16(szText, GetLanguageTable().GetLanguageId());
}
