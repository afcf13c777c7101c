/*
 * Tests the language tables: a fake loader serves built-in tables as UTF-16LE bytes and records
 * which ones CLanguageTable asks for, so each test can check both the texts and the order of
 * loading. A language's own table is read first and the English one second, and a key missing from
 * the first falls back to English one key at a time. Further tests cover the line parser, the
 * lookup of language files by id, the real English table, printf-like formatting and the mapping
 * of locale names to ids.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "lang/LanguageFiles.h"
#include "lang/LanguageParser.h"
#include "lang/LanguageResources.h"
#include "lang/LanguageTable.h"
#include "lang/TextFormat.h"
#include "lang/TextIds.h"
#include "lang/UserLanguage.h"

namespace fs = std::filesystem;

namespace {
// A table file: byte-order mark, an empty first line, then the lines as UTF-16LE.
std::vector<uint8_t> TableBytes(std::u16string_view szLines) {
  std::vector<uint8_t> bytes = {0xFF, 0xFE, 0x0D, 0x00, 0x0A, 0x00};
  for (char16_t c : szLines) {
    bytes.push_back(static_cast<uint8_t>(c & 0xFF));
    bytes.push_back(static_cast<uint8_t>(c >> 8));
  }
  return bytes;
}

// Built-in tables of a test, with a record of the resources asked for.
struct FakeResources {
  std::map<uint32_t, std::vector<uint8_t>> tables;
  std::vector<uint32_t> requested;

  // The lambda captures this, so the FakeResources must outlive every loader made from it; every
  // call is recorded, including ids with no table, which get an empty span.
  LanguageResourceLoader Loader() {
    return [this](uint32_t nResourceId) -> std::span<const uint8_t> {
      requested.push_back(nResourceId);
      const auto it = tables.find(nResourceId);
      return it == tables.end() ? std::span<const uint8_t>() : std::span<const uint8_t>(it->second);
    };
  }
};

class LanguageTableTest : public ::testing::Test {
 protected:
  LanguageTableTest() {
    // As the fallback tests show, 132 serves as the English table, 130 is loaded for 0x804 and 129
    // for the other Chinese ids; key and text may be parted by several tabs or by spaces.
    m_resources.tables[132] = TableBytes(u"IDS_BTN_PLAY\tPlay\r\nIDS_BTN_PAUSE\t\tPause\r\n");
    m_resources.tables[130] = TableBytes(u"IDS_BTN_PLAY  \u64AD\u653E\r\n");
    m_resources.tables[129] = TableBytes(u"IDS_BTN_PLAY\t\u64AD\u653E (TW)\r\n");
  }

  FakeResources m_resources;
  CLanguageTable m_table{m_resources.Loader()};
};

// Loading 0x804 asks for 130 and then 132: PLAY comes from 130, PAUSE is missing there and falls
// back to English, and IDS_EXCEPTION is in neither, so it gives an empty string.
TEST_F(LanguageTableTest, ChineseFallsBackToEnglishPerKey) {
  m_table.LoadLanguage(0x804);
  EXPECT_EQ(m_table.GetLanguageId(), 0x804);
  EXPECT_EQ(m_table.GetText(IDS_BTN_PLAY), u"\u64AD\u653E");
  EXPECT_EQ(m_table.GetText(IDS_BTN_PAUSE), u"Pause");
  EXPECT_EQ(m_table.GetText(IDS_EXCEPTION), u"");
  EXPECT_EQ(m_resources.requested, (std::vector<uint32_t>{130, 132}));
}

// Once English has been loaded as the fallback of 0x804, switching to 9 or to 0x409 reads no table
// again, and 0x409 is reported as 9.
TEST_F(LanguageTableTest, EnglishLeavesTheCurrentTextsEmpty) {
  m_table.LoadLanguage(0x804);
  m_table.LoadLanguage(9);
  EXPECT_EQ(m_table.GetLanguageId(), 9);
  EXPECT_EQ(m_table.GetText(IDS_BTN_PLAY), u"Play");
  m_table.LoadLanguage(0x409);  // any English variant
  EXPECT_EQ(m_table.GetLanguageId(), 9);
  EXPECT_EQ(m_resources.requested, (std::vector<uint32_t>{130, 132}));  // English loaded once, as fallback
}

// A fresh table per id keeps an earlier load from serving the next one; the record is cleared
// after construction, so front() is the first table LoadLanguage asks for.
TEST_F(LanguageTableTest, OtherChineseVariantsLoadTheTraditionalTable) {
  for (uint16_t wLanguageId : {0xC04, 0x1004, 0x404}) {
    CLanguageTable table(m_resources.Loader());
    m_resources.requested.clear();
    table.LoadLanguage(wLanguageId);
    EXPECT_EQ(m_resources.requested.front(), 129u) << wLanguageId;
    EXPECT_EQ(table.GetText(IDS_BTN_PLAY), u"\u64AD\u653E (TW)") << wLanguageId;
  }
}

// Only the three ids with built-in tables are valid: 0x409 and 0xC04 load, but are not valid
// themselves.
TEST_F(LanguageTableTest, OnlyTheThreeBuiltInLanguagesAreValid) {
  for (int nId : {9, 0x404, 0x804}) EXPECT_TRUE(CLanguageTable::IsValidLanguage(nId)) << nId;
  for (int nId : {0, 0x409, 0xC04, 0x407, -1}) EXPECT_FALSE(CLanguageTable::IsValidLanguage(nId)) << nId;
}

TEST(LanguageParserTest, LinesAreParsedByTheRules) {
  // The key and one space take 14 characters and the line is cut at 1199, which leaves 1185
  // characters of text.
  const std::u16string szLongText(1300, u'y');
  struct Case {
    std::u16string szLine;
    uint32_t dwId;
    std::u16string szExpected;  // empty: no entry
  } const cases[] = {
      {u"IDS_BTN_PLAY", IDS_BTN_PLAY, u""},
      {u"IDS_BTN_PLAY \t \r\n", IDS_BTN_PLAY, u""},
      {u"ids_btn_play\tPlay\r\n", IDS_BTN_PLAY, u""},
      {u"IDS_NOT_A_KEY\tText\r\n", 0, u""},
      {u"IDS_STOPDOWNLOAD_UPDATE\tBusy, \\n\\n Stop\r\n", IDS_STOPDOWNLOAD_UPDATE, u"Busy, \r\n\r\n Stop"},
      {u"IDS_BTN_PAUSE \t Pause  two", IDS_BTN_PAUSE, u"Pause  two"},  // last line without CR LF
      {u"IDS_BTN_PAUSE " + szLongText + u"\r\n", IDS_BTN_PAUSE, szLongText.substr(0, 1199 - 14)},
  };
  for (const Case& c : cases) {
    TextMap texts;
    // Each case is parsed into an empty map; the cases show that a key with only blanks gives
    // nothing, keys match only in upper case, unknown keys are dropped, the two characters \n
    // become CR LF and a last line without CR LF still counts.
    ParseLanguageTable(TableBytes(c.szLine), texts);
    if (c.szExpected.empty()) {
      EXPECT_TRUE(texts.empty()) << c.szLine.size();
    } else {
      ASSERT_EQ(texts.size(), 1u);
      EXPECT_EQ(texts[c.dwId], c.szExpected);
    }
  }
}

// 0xC07 shares German.txt with 0x407 through its primary language, 0x81A finds Croatian.txt, and
// 0x40C finds no file in the folder and keeps the English text.
TEST_F(LanguageTableTest, OtherLanguagesComeFromLanguageFiles) {
  CScratchDir dir;
  const auto writeFile = [&](const char* pszName, std::u16string_view szLines) {
    const std::vector<uint8_t> bytes = TableBytes(szLines);
    std::ofstream(dir.Path(pszName), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  };
  writeFile("German.txt", u"IDS_BTN_PLAY\tAbspielen\r\n");
  writeFile("Croatian.txt", u"IDS_BTN_PLAY\tPokreni\r\n");
  struct Case {
    uint16_t wLanguageId;
    std::u16string szExpected;
  } const cases[] = {{0x407, u"Abspielen"}, {0xC07, u"Abspielen"}, {0x81A, u"Pokreni"}, {0x40C, u"Play"}};
  for (const Case& c : cases) {
    CLanguageTable table(m_resources.Loader());
    table.SetLanguageFolder(dir.Path());
    table.LoadLanguage(c.wLanguageId);
    EXPECT_EQ(table.GetText(IDS_BTN_PLAY), c.szExpected) << c.wLanguageId;
  }
}

// The exact id is tried first and then its primary language; nullptr means neither has a file.
TEST(LanguageFilesTest, FindsTheFirstEntryOfTheIdOrItsPrimaryLanguage) {
  EXPECT_STREQ(FindLanguageFile(0x804)->pszFileName, "cn.txt");
  EXPECT_STREQ(FindLanguageFile(0x41A)->pszFileName, "Croatian.txt");
  EXPECT_STREQ(FindLanguageFile(0xC1A)->pszFileName, "Croatian.txt");  // Serbian shares the id
  EXPECT_STREQ(FindLanguageFile(0x457)->pszFileName, "Konkani.txt");
  EXPECT_EQ(FindLanguageFile(0x417), nullptr);  // Romansh has no file
}

// The default constructor uses the real built-in tables, so every key in TextKeys needs an English
// text.
TEST(BuiltInEnglishTableTest, HasATextForEveryKey) {
  CLanguageTable table;
  table.LoadLanguage(9);
  for (const TextKey& key : TextKeys()) EXPECT_FALSE(table.GetText(key.dwId).empty()) << key.szName;
  EXPECT_EQ(table.GetText(IDS_EXCEPTION), u"Error, Please Contact Tech Support!");
  EXPECT_EQ(table.GetText(IDS_STOPDOWNLOAD_UPDATE),
            u"Camera Downloading in Process, \r\n\r\n Please Stop Downloading then Update again!");
}

// FormatText reads the global table, so English is loaded into it first.
TEST(BuiltInEnglishTableTest, BindErrorTakesThePort) {
  GetLanguageTable().LoadLanguage(9);
  const std::u16string szText = FormatText(IDS_UDP_PORT_BIND_ERROR, 8101);
  EXPECT_NE(szText.find(u"8101"), std::u16string::npos);
  EXPECT_EQ(szText.find(u'%'), std::u16string::npos);
}

// %d and %s each take the next argument and %% gives one %; a field with no argument left, an
// unknown field and a lone % at the end are copied unchanged.
TEST(TextFormatTest, FieldsTakeTheArgumentsInOrder) {
  EXPECT_EQ(FormatTextArgs(u"Port %d busy", {int64_t{8101}}), u"Port 8101 busy");
  EXPECT_EQ(FormatTextArgs(u"%s (%s %d%%)", {u"Cam", u"Writing", int64_t{-5}}), u"Cam (Writing -5%)");
  EXPECT_EQ(FormatTextArgs(u"%s and %d", {int64_t{7}}), u"7 and %d");  // missing argument
  EXPECT_EQ(FormatTextArgs(u"%x %", {int64_t{1}}), u"%x %");
}

// The encoding and an @ modifier are ignored; zh with CN or SG gives 0x804, with TW, HK or MO
// 0x404, other languages their primary id, and C, POSIX, empty or unknown names give 9.
TEST(UserLanguageTest, LocaleNamesMapToLanguageIds) {
  struct Case {
    const char* pszLocale;
    uint16_t wExpected;
  } const cases[] = {{"zh_CN.UTF-8", 0x804},
                     {"zh_SG", 0x804},
                     {"zh_TW.UTF-8", 0x404},
                     {"zh_HK", 0x404},
                     {"zh_MO.UTF-8", 0x404},
                     {"en_US.UTF-8", 9},
                     {"de_DE@euro", 7},
                     {"nb_NO", 20},
                     {"C", 9},
                     {"POSIX", 9},
                     {"", 9},
                     {"xx_YY", 9}};
  for (const Case& c : cases) EXPECT_EQ(LanguageIdOfLocale(c.pszLocale), c.wExpected) << c.pszLocale;
}
}  // namespace
