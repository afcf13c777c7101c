/*
 * Exercises CConfigFileManager over Velmora.ini in a scratch directory. A missing file yields
 * defaults, and setters then keep values in memory only, return false and never create the file.
 * An existing file is read whole, and its setters rewrite single keys while leaving other lines,
 * including comments, in place. The record folder is stored only when it reads back unchanged.
 * Protocol keys fall back per field when invalid, with no value logged, and the interface list is
 * parsed leniently. Debug output is captured through a trace hook or a redirected log directory,
 * and both are reset afterwards.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <array>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ScratchDir.h"
#include "config/ConfigFileManager.h"
#include "log/DebugLog.h"
#include "platform/Paths.h"

namespace fs = std::filesystem;

namespace {
// Global because the trace hook is a plain function pointer; it is cleared before each capture.
std::vector<std::string> g_traceTexts;
// Keeps only the text; the other trace arguments are ignored.
void RecordTrace(int, uint32_t, const char* pszText, int, int) { g_traceTexts.emplace_back(pszText); }

class ConfigFileManagerTest : public ::testing::Test {
 protected:
  void WriteSettings(const std::string& szText) const {
    // Written in binary mode so the "\r\n" line ends reach the file exactly as given.
    std::ofstream(m_dir.Path("Velmora.ini"), std::ios::binary) << szText;
  }
  std::string ReadSettings() const {
    std::ifstream file(m_dir.Path("Velmora.ini"), std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  CScratchDir m_dir;
};

TEST_F(ConfigFileManagerTest, MissingFileGivesDefaultsAndIsNeverCreated) {
  CConfigFileManager manager(m_dir.Path());
  EXPECT_FALSE(manager.IsFileExist());
  EXPECT_EQ(manager.GetWebsite(), u"0.0.0.0");
  const std::string szVideos = Paths::VideosDir().string();
  ASSERT_FALSE(szVideos.empty());
  EXPECT_EQ(manager.GetRecordPath(), std::u16string(szVideos.begin(), szVideos.end()) + u"/Velmora/");
  EXPECT_FALSE(manager.IsEncrypt());
  EXPECT_EQ(manager.GetLanguageID(), 0);
  EXPECT_EQ(manager.GetDebugLevel(), 0);
  EXPECT_TRUE(manager.GetInterfaceFilter().empty());

  g_traceTexts.clear();
  DebugLogTest::SetTraceProc(RecordTrace);
  // With no file every setter returns false. The expected trace shows that SetLanguageID logs
  // nothing while the other two log a beg/end pair.
  EXPECT_FALSE(manager.SetLanguageID(0x804));
  EXPECT_FALSE(manager.SetNetworkCardIndex(1));
  EXPECT_FALSE(manager.SetLocalIp(0x7F000001));
  DebugLogTest::SetTraceProc(nullptr);
  EXPECT_EQ(manager.GetLanguageID(), 0x804);  // kept for this run only
  EXPECT_EQ(manager.GetNetworkCardIndex(), 1);
  EXPECT_EQ(manager.GetLocalIp(), 0x7F000001u);
  EXPECT_FALSE(fs::exists(m_dir.Path("Velmora.ini")));
  const std::vector<std::string> expectedTrace = {
      "CConfigFileManager::SetNetworkCardIndex: beg { m_bFileExist:0, iIndex:1 \n",
      "CConfigFileManager::SetNetworkCardIndex: end } !m_bFileExist \n",
      "CConfigFileManager::SetLocalIp: beg { m_bFileExist:0, ulLocalIp:2130706433 \n",
      "CConfigFileManager::SetLocalIp: end } !m_bFileExist \n"};
  // The exact trace, including the "!m_bFileExist" early exit, for the two setters that log.
  EXPECT_EQ(g_traceTexts, expectedTrace);
}

TEST_F(ConfigFileManagerTest, ReadsTheSettingsAndWritesBackThreeValues) {
  // LOCALIP is stored signed: -1062731519 plus 2^32 is 3232235777, which is 0xC0A80101.
  WriteSettings(
      "[WEBSITE]\r\nregister=http://vendor.test/\r\n[PATH]\r\nrecord=/srv/rec/\r\n[ENCRYPT]\r\nencrypt=1\r\n"
      "[LANGUAGE]\r\nID=1028\r\nShowDialogue=1\r\n[DEBUG]\r\nlevel=3\r\n"
      "; the adapter\r\n[LOCAL]\r\nNETWORKCARD_INDEX=1\r\nLOCALIP=-1062731519\r\n");
  CConfigFileManager manager(m_dir.Path());
  EXPECT_TRUE(manager.IsFileExist());
  EXPECT_EQ(manager.GetWebsite(), u"http://vendor.test/");
  EXPECT_EQ(manager.GetRecordPath(), u"/srv/rec/");
  EXPECT_TRUE(manager.IsEncrypt());
  EXPECT_EQ(manager.GetLanguageID(), 1028);
  EXPECT_TRUE(manager.IsShowDialogue());
  EXPECT_EQ(manager.GetDebugLevel(), 3);
  EXPECT_EQ(manager.GetNetworkCardIndex(), 1);
  EXPECT_EQ(manager.GetLocalIp(), 0xC0A80101u);

  EXPECT_TRUE(manager.SetLanguageID(2052));
  EXPECT_TRUE(manager.SetNetworkCardIndex(2));
  EXPECT_TRUE(manager.SetLocalIp(0xC0A80A02));  // above 2^31: written unsigned
  // Rewriting three keys keeps the comment line, and 0xC0A80A02 is written as the unsigned
  // 3232238082.
  EXPECT_NE(ReadSettings().find("; the adapter\r\n"), std::string::npos);
  EXPECT_NE(ReadSettings().find("LOCALIP=3232238082\r\n"), std::string::npos);
  // A fresh manager reads the file again, which proves the values were written to disk and not
  // only kept in memory.
  const CConfigFileManager reread(m_dir.Path());
  EXPECT_EQ(reread.GetLanguageID(), 2052);
  EXPECT_EQ(reread.GetNetworkCardIndex(), 2);
  EXPECT_EQ(reread.GetLocalIp(), 0xC0A80A02u);
}

// The download dialog's folder is stored only as it reads back whole.
TEST_F(ConfigFileManagerTest, RecordFolderIsWrittenOnlyWhenItReadsBackWhole) {
  // Paths up to 259 characters are stored and 260 are refused. A line feed or carriage return
  // would split the entry, and an empty path is refused. On refusal both memory and file keep
  // "/old/", and the unrelated ID=9 line stays in every case.
  const struct {
    std::u16string szPath;
    bool bStored;
  } cases[] = {
      {u"/srv/\u5f55\u50cf/", true},
      {u"/srv/" + std::u16string(254, u'a'), true},  // 259 characters
      {u"/srv/" + std::u16string(255, u'a'), false},
      {u"/srv/a\nrecord=/etc", false},
      {u"/srv/a\r", false},
      {u"", false},
  };
  for (const auto& c : cases) {
    WriteSettings("[PATH]\r\nrecord=/old/\r\n[LANGUAGE]\r\nID=9\r\n");
    CConfigFileManager manager(m_dir.Path());
    // The size is streamed because a u16string path does not print directly.
    EXPECT_EQ(manager.SetRecordPath(c.szPath), c.bStored) << c.szPath.size();
    const std::u16string szExpected = c.bStored ? c.szPath : u"/old/";
    EXPECT_EQ(manager.GetRecordPath(), szExpected);
    EXPECT_EQ(CConfigFileManager(m_dir.Path()).GetRecordPath(), szExpected);
    EXPECT_NE(ReadSettings().find("ID=9\r\n"), std::string::npos);
  }
}

TEST_F(ConfigFileManagerTest, ProtocolKeysKeepTheDefaultWhenInvalidAndAreNeverLogged) {
  const ProtocolKeys defaults;
  // Case 1 is all valid: a key of 16 hex digits, a mask with a 0x prefix, bare hex DEADBEEF and
  // 0X1. Case 2 is all invalid: an 8-digit key, a mask above one byte, nine digits for a 32-bit
  // addend, and non-hex text. Case 3 has a non-hex digit and an empty mask, and its absent addends
  // also keep their defaults.
  struct Case {
    const char* pszSection;
    bool bKeyApplied, bMaskApplied, bAddend1Applied, bAddend2Applied;
  } const cases[] = {
      {"packetkey=0011223344556677\r\npacketmask=0x5a\r\nproofaddend1=DEADBEEF\r\nproofaddend2=0X1\r\n", true,
       true, true, true},
      {"packetkey=00112233\r\npacketmask=1FF\r\nproofaddend1=123456789\r\nproofaddend2=xyz\r\n", false, false,
       false, false},
      {"packetkey=00112233445566zz\r\npacketmask=\r\n", false, false, false, false},
  };
  const fs::path logDir = m_dir.Path("log");
  fs::create_directory(logDir);
  // Sends the log into the scratch directory at level 1 so that reading the keys produces log
  // lines to inspect.
  Paths::SetLogDirOverride(logDir);
  DebugLogTest::Reset();
  SetLogLevel(1);
  for (const Case& c : cases) {
    WriteSettings(std::string("[PROTOCOL]\r\n") + c.pszSection);
    const ProtocolKeys keys = CConfigFileManager(m_dir.Path()).GetProtocolKeys();
    const std::array<uint8_t, 8> applied{0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77};
    EXPECT_EQ(keys.packetKey, c.bKeyApplied ? applied : defaults.packetKey) << c.pszSection;
    EXPECT_EQ(keys.packetMask, c.bMaskApplied ? 0x5A : defaults.packetMask) << c.pszSection;
    EXPECT_EQ(keys.proofAddend1, c.bAddend1Applied ? 0xDEADBEEFu : defaults.proofAddend1) << c.pszSection;
    EXPECT_EQ(keys.proofAddend2, c.bAddend2Applied ? 1u : defaults.proofAddend2) << c.pszSection;
  }
  // Restores the global log level, state and directory so later tests start clean.
  SetLogLevel(0);
  DebugLogTest::Reset();
  Paths::SetLogDirOverride({});

  std::string szLog;
  for (const auto& entry : fs::directory_iterator(logDir)) {
    std::ifstream file(entry.path(), std::ios::binary);
    szLog.append(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  }
  EXPECT_NE(szLog.find("packetkey"), std::string::npos);
  EXPECT_NE(szLog.find("proofaddend2"), std::string::npos);
  // "00112233" is also a prefix of the accepted key, so this also shows the accepted key never
  // reaches the log.
  for (const char* pszSecret : {"00112233", "1FF", "123456789", "xyz", "zz"}) {
    EXPECT_EQ(szLog.find(pszSecret), std::string::npos) << pszSecret;
  }
}

TEST_F(ConfigFileManagerTest, InterfaceListTakesCommasAndSpacesAndDropsBadEntries) {
  WriteSettings("[LOCAL]\r\nINTERFACES=127.0.0.1, 127.0.0.2 10.0.0.300,,192.168.1.5\r\n");
  const std::vector<uint32_t> expected = {0x7F000001, 0x7F000002, 0xC0A80105};
  EXPECT_EQ(CConfigFileManager(m_dir.Path()).GetInterfaceFilter(), expected);
}
}  // namespace
