// The three built-in tables must carry the same keys, every key of the key table, and texts whose
// printf fields match the English ones (a translation that loses a %d misformats the message).
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "lang/LanguageResources.h"
#include "lang/LanguageTable.h"
#include "lang/TextIds.h"

namespace {
// Key -> raw text of every line that has a text, read without the key table so that stray or
// misspelt keys show up too.
std::map<std::string, std::u16string> ReadTableLines(uint32_t nResourceId) {
  // The bytes are read as little-endian UTF-16 pairs; an odd trailing byte is dropped by the i + 1
  // bound.
  const std::span<const uint8_t> bytes = FindLanguageResource(nResourceId);
  std::u16string szAll;
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    szAll += static_cast<char16_t>(bytes[i] | bytes[i + 1] << 8);
  std::map<std::string, std::u16string> lines;
  // Starts at 1 to step past a leading byte order mark U+FEFF, so that it does not become part of
  // the first key.
  size_t nStart = szAll.empty() || szAll[0] != u'\xFEFF' ? 0 : 1;
  while (nStart < szAll.size()) {
    size_t nEnd = szAll.find(u'\n', nStart);
    if (nEnd == std::u16string::npos) nEnd = szAll.size();
    std::u16string szLine = szAll.substr(nStart, nEnd - nStart);
    // The \r is removed so that lines ending in CRLF give the same texts as lines ending in LF. A
    // last line without \n runs to the end of the text.
    if (!szLine.empty() && szLine.back() == u'\r') szLine.pop_back();
    nStart = nEnd + 1;
    // The key is everything before the first space or tab. A line with no blank, or with only
    // blanks after its key, is skipped and so adds no key. A repeated key keeps the text of its
    // later line.
    const size_t nKeyEnd = szLine.find_first_of(u" \t");
    if (nKeyEnd == std::u16string::npos) continue;
    const size_t nText = szLine.find_first_not_of(u" \t", nKeyEnd);
    if (nText == std::u16string::npos) continue;
    // Each UTF-16 unit of the key is narrowed to one char, so only keys that fit in one byte per
    // unit compare equal to the key table's names.
    lines[std::string(szLine.begin(), szLine.begin() + static_cast<ptrdiff_t>(nKeyEnd))] =
        szLine.substr(nText);
  }
  return lines;
}

std::set<std::string> KeysOf(const std::map<std::string, std::u16string>& lines) {
  std::set<std::string> keys;
  for (const auto& [key, text] : lines) keys.insert(key);
  return keys;
}

// The printf conversions of a text in order, e.g. "%d%s".
std::u16string FieldsOf(const std::u16string& szText) {
  std::u16string szFields;
  // A % and the character after it form one field, and i steps past that character, so "%%" counts
  // once. A % that ends the text is not counted. Example: "Got %d of %s" gives "%d%s".
  for (size_t i = 0; i + 1 < szText.size(); ++i) {
    if (szText[i] != u'%') continue;
    szFields += szText.substr(i, 2);
    ++i;
  }
  return szFields;
}

struct BuiltInTable {
  const char* pszName;
  uint32_t nResourceId;
};
constexpr BuiltInTable kTables[] = {
    {"English", 132}, {"Simplified Chinese", 130}, {"Traditional Chinese", 129}};
}  // namespace

TEST(BuiltInLanguageTablesTest, EveryTableHoldsExactlyTheKeysOfTheKeyTable) {
  std::set<std::string> keyTable;
  for (const TextKey& key : TextKeys()) keyTable.insert(std::string(key.szName));
  for (const BuiltInTable& table : kTables) {
    SCOPED_TRACE(table.pszName);
    const std::set<std::string> keys = KeysOf(ReadTableLines(table.nResourceId));
    std::set<std::string> missing, extra;
    std::set_difference(keyTable.begin(), keyTable.end(), keys.begin(), keys.end(),
                        std::inserter(missing, missing.end()));
    std::set_difference(keys.begin(), keys.end(), keyTable.begin(), keyTable.end(),
                        std::inserter(extra, extra.end()));
    EXPECT_TRUE(missing.empty()) << "missing: " << testing::PrintToString(missing);
    EXPECT_TRUE(extra.empty()) << "not in the key table: " << testing::PrintToString(extra);
  }
}

TEST(BuiltInLanguageTablesTest, TranslationsKeepThePrintfFieldsOfTheEnglishText) {
  // English is read once; every table, English included, is compared against it key by key.
  const auto english = ReadTableLines(132);
  for (const BuiltInTable& table : kTables) {
    for (const auto& [key, text] : ReadTableLines(table.nResourceId)) {
      const auto it = english.find(key);
      if (it == english.end()) continue;  // reported by the key-set test
      EXPECT_EQ(FieldsOf(text), FieldsOf(it->second)) << table.pszName << " " << key;
    }
  }
}

TEST(BuiltInLanguageTablesTest, ChineseLanguagesShowTheirOwnTexts) {
  const struct {
    uint16_t wLanguageId;
    std::u16string szCancel;
    std::u16string szNoResponse;
  } cases[] = {{0x804, u"取消", u"摄像机无响应"},
               {0x404, u"取消", u"攝影機沒有回應"},
               {0xC04, u"取消", u"攝影機沒有回應"}};
  for (const auto& c : cases) {
    CLanguageTable table;
    table.LoadLanguage(c.wLanguageId);
    // Both the 0x404 and the 0xC04 rows expect the same texts.
    EXPECT_EQ(table.GetText(IDS_CTLTIP_CANCEL), c.szCancel) << c.wLanguageId;
    EXPECT_EQ(table.GetText(IDS_UPDATE_NORESPOND), c.szNoResponse) << c.wLanguageId;
  }
}
