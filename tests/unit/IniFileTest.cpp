/*
 * Tests the INI reader and writer through the private-profile helpers on a scratch file. Each test
 * writes raw text with Write, which loads it into a CIniFile for the Get calls, or calls
 * WritePrivateProfileString on the path and compares ReadBack's bytes exactly. Section and key
 * names match regardless of case, and every buffer size counts a closing NUL.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "config/IniFile.h"
#include "config/PrivateProfile.h"

namespace fs = std::filesystem;

namespace {
class IniFileTest : public ::testing::Test {
 protected:
  CIniFile Write(const std::string& szText) {
    // Binary mode keeps the CRLF line ends byte for byte.
    std::ofstream(m_path, std::ios::binary) << szText;
    return CIniFile::Load(m_path);
  }
  std::string ReadBack() const {
    std::ifstream file(m_path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  CScratchDir m_dir;
  fs::path m_path = m_dir.Path("Velmora.ini");
};

// The value's leading sign and digits are read after spaces; a value without digits gives 0, but
// an empty or absent one gives the default; values past 32 bits wrap, e.g. 3232235777 reads as
// -1062731519.
TEST_F(IniFileTest, IntegerReadTakesTheLeadingDigits) {
  struct Case {
    const char* pszLine;  // nullptr: key absent
    int32_t nExpected;
  } const cases[] = {
      {"n=12a", 12},        {"n=-5", -5}, {"n=+7", 7},   {"n = 42 ", 42},
      {"n=abc", 0},         {"n=", 77},   {nullptr, 77}, {"n=3232235777", static_cast<int32_t>(3232235777u)},
      {"n=4294967295", -1},
  };
  for (const Case& c : cases) {
    // The absent case still writes the section, with another key in it.
    const CIniFile ini = Write(std::string("[S]\r\n") + (c.pszLine ? c.pszLine : "other=1") + "\r\n");
    EXPECT_EQ(GetPrivateProfileInt(ini, "S", "n", 77), c.nExpected) << (c.pszLine ? c.pszLine : "absent");
  }
}

TEST_F(IniFileTest, StringReadCutsToTheBufferAndFallsBackToTheDefault) {
  const CIniFile ini = Write(
      "; settings\r\n[Website]\r\nREGISTER = http://example.test/a \r\nquoted=\"two words\"\r\nempty=\r\n"
      "[Names]\r\nname=\xE5\x90\x8D\xE5\x89\x8D\r\n");
  EXPECT_EQ(GetPrivateProfileString(ini, "WEBSITE", "register", "0.0.0.0", 260), "http://example.test/a");
  // A buffer of 5 keeps 4 characters plus the NUL, and surrounding spaces and quotes are not part
  // of the value.
  EXPECT_EQ(GetPrivateProfileString(ini, "website", "Register", "0.0.0.0", 5), "http");
  EXPECT_EQ(GetPrivateProfileString(ini, "WEBSITE", "quoted", "", 260), "two words");
  EXPECT_EQ(GetPrivateProfileString(ini, "WEBSITE", "empty", "default", 260), "");
  EXPECT_EQ(GetPrivateProfileString(ini, "WEBSITE", "absent", "default", 260), "default");
  EXPECT_EQ(GetPrivateProfileString(ini, "OTHER", "register", "default", 4), "def");
  EXPECT_EQ(GetPrivateProfileStringW(ini, "Names", "name", u"", 260), u"\u540D\u524D");
  // The UTF-8 value is read as UTF-16, and a buffer of 2 keeps one character.
  EXPECT_EQ(GetPrivateProfileStringW(ini, "Names", "name", u"", 2), u"\u540D");
}

TEST_F(IniFileTest, SectionReadIsCutToTheBuffer) {
  std::string szText = "[TYPE_D]\r\n; comment\r\n\r\nbare line\r\n";
  std::vector<std::string> all = {"bare line"};
  for (int i = 0; i < 150; ++i) {
    all.push_back("Model" + std::to_string(i) + "=" + std::to_string(100 + i));
    szText += all.back() + "\r\n";
  }
  const CIniFile ini = Write(szText + "[NEXT]\r\nx=1\r\n");
  // Comment and blank lines are skipped but a line without '=' is kept; the 1024-byte buffer ends
  // the list early, possibly inside a line.
  const std::vector<std::string> lines = GetPrivateProfileSection(ini, "type_d", 1024);
  ASSERT_GT(lines.size(), 10u);
  ASSERT_LT(lines.size(), all.size());
  size_t nUsed = 1;  // closing NUL
  for (size_t i = 0; i < lines.size(); ++i) {
    // Each line uses its length plus a NUL, and the total must fill the buffer to within one byte.
    nUsed += lines[i].size() + 1;
    if (i + 1 < lines.size()) {
      EXPECT_EQ(lines[i], all[i]);
    } else {
      EXPECT_TRUE(all[i].starts_with(lines[i])) << lines[i];
    }
  }
  EXPECT_LE(nUsed, 1024u);
  EXPECT_GE(nUsed, 1023u);
  EXPECT_EQ(GetPrivateProfileSection(ini, "TYPE_D", 4096).size(), all.size());
}

TEST_F(IniFileTest, WriteKeepsTheRestOfTheFile) {
  Write(
      "; Velmora settings\r\n[LANGUAGE]\r\nid=9\r\nShowDialogue=1\r\n\r\n[DEBUG]\r\n; log "
      "level\r\nlevel=2\r\n");
  ASSERT_TRUE(WritePrivateProfileString("language", "ID", "2052", m_path));
  ASSERT_TRUE(WritePrivateProfileString("DEBUG", "extra", "x", m_path));
  ASSERT_TRUE(WritePrivateProfileString("LOCAL", "LOCALIP", "3232235777", m_path));
  // The changed key keeps its spelling "id", the new key goes after the section's last line before
  // the blank line, and the new section is added at the end after a blank line, with CRLF kept.
  EXPECT_EQ(ReadBack(),
            "; Velmora settings\r\n[LANGUAGE]\r\nid=2052\r\nShowDialogue=1\r\n\r\n[DEBUG]\r\n; log level\r\n"
            "level=2\r\nextra=x\r\n\r\n[LOCAL]\r\nLOCALIP=3232235777\r\n");
  const CIniFile ini = CIniFile::Load(m_path);
  EXPECT_EQ(static_cast<uint32_t>(GetPrivateProfileInt(ini, "LOCAL", "LOCALIP", 0)), 3232235777u);
}

TEST_F(IniFileTest, WriteCreatesAMissingFile) {
  EXPECT_FALSE(CIniFile::Load(m_path).IsLoaded());
  ASSERT_TRUE(WritePrivateProfileString("LANGUAGE", "ID", "9", m_path));
  // A file created from nothing uses bare LF line ends.
  EXPECT_EQ(ReadBack(), "[LANGUAGE]\nID=9\n");
}
}  // namespace
