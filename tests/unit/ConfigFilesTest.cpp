// The D-server list and the camera-type table.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "ScratchDir.h"
#include "config/ConfigCameraType.h"
#include "config/ConfigFileDServer.h"
#include "log/DebugLog.h"
#include "log/Exceptions.h"

namespace fs = std::filesystem;

namespace {
class ConfigFilesTest : public ::testing::Test {
 protected:
  // Binary mode keeps the "\r\n" line ends as written.
  void Write(const char* pszName, const std::string& szText) const {
    std::ofstream(m_dir.Path(pszName), std::ios::binary) << szText;
  }

  CScratchDir m_dir;
};

TEST_F(ConfigFilesTest, DServerListFillsMissingSectionsWithDefaults) {
  Write("Velmora.ini",
        "[SERVER]\r\nset=1\r\nservernum=2\r\n[server_1]\r\nname=Main\r\nurl=10.1.2.3\r\n[server_3]\r\nname="
        "X\r\n");
  const ConfigFileDServer list(m_dir.Path());
  EXPECT_TRUE(list.IsFileExist());
  EXPECT_TRUE(list.IsSet());
  ASSERT_EQ(list.GetServerNum(), 2);
  EXPECT_EQ(list.GetServerName(1), u"Main");
  EXPECT_EQ(list.GetServerUrl(1), u"10.1.2.3");
  EXPECT_EQ(list.GetServerName(2), u"Unknown");
  EXPECT_EQ(list.GetServerUrl(2), u"0.0.0.0");
  EXPECT_EQ(list.FindServerByName(u"Unknown"), 2);
  EXPECT_EQ(list.FindServerByUrl(u"10.1.2.3"), 1);
  EXPECT_EQ(list.FindServerByName(u"X"), 0);
}

// With servernum=1, index 0, index 2 and index -1 all throw CMyExceptionExit. The log goes to the
// scratch directory and is reset before each index.
TEST_F(ConfigFilesTest, DServerIndexOutsideTheListIsAnAssertion) {
  Write("Velmora.ini", "[SERVER]\r\nservernum=1\r\n");
  const ConfigFileDServer list(m_dir.Path());
  Paths::SetLogDirOverride(m_dir.Path());
  for (int nServer : {0, 2, -1}) {
    DebugLogTest::Reset();
    EXPECT_THROW(list.GetServerName(nServer), CMyExceptionExit) << nServer;
    EXPECT_THROW(list.GetServerUrl(nServer), CMyExceptionExit) << nServer;
  }
  DebugLogTest::Reset();
  Paths::SetLogDirOverride({});
}

TEST_F(ConfigFilesTest, DServerListWithoutFileIsEmpty) {
  const ConfigFileDServer list(m_dir.Path());
  EXPECT_FALSE(list.IsFileExist());
  EXPECT_EQ(list.GetServerNum(), 0);
}

// "12a" yields id 12, while "x", "0" and a line without '=' are skipped. Categories 1, 2 and 3
// follow TYPE_D, TYPE_M and TYPE_HD, and the shared id 40 resolves to TYPE_D. A known subtype
// appends its name; unknown subtype 99 leaves the model alone, and unknown type 99 with subtype 5
// gives "-S" by itself.
TEST_F(ConfigFilesTest, CameraTypeTableSkipsLinesWithoutAUsableId) {
  Write("CameraType.ini",
        "[TYPE_D]\r\nModelA=12a\r\nNoEquals\r\nModelB=x\r\nModelZero=0\r\nShared=40\r\n"
        "[TYPE_M]\r\nModelM=20\r\nShared=40\r\n[TYPE_HD]\r\nModelH=30\r\n[SUBTYPE]\r\n-S=5\r\n-W=12\r\n");
  const ConfigCameraType table(m_dir.Path());
  struct Case {
    uint32_t dwTypeId, dwSubTypeId;
    int nCategory;
    std::u16string szDisplayName;
  } const cases[] = {
      {12, 5, 1, u"ModelA-S"}, {20, 99, 2, u"ModelM"}, {30, 12, 3, u"ModelH-W"},
      {40, 0, 1, u"Shared"},   {99, 5, 0, u"-S"},      {0, 0, 0, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(table.GetCategory(c.dwTypeId), c.nCategory) << c.dwTypeId;
    EXPECT_EQ(table.GetDisplayName(c.dwTypeId, c.dwSubTypeId), c.szDisplayName) << c.dwTypeId;
  }
}

// Two hundred entries exceed the 1024-byte read: the 40th entry falls inside it and the 200th
// outside.
TEST_F(ConfigFilesTest, CameraTypeSectionIsReadThroughA1024ByteBuffer) {
  std::string szText = "[TYPE_HD]\r\n";
  for (int i = 1; i <= 200; ++i)
    szText += "HD-Model-" + std::to_string(i) + "=" + std::to_string(1000 + i) + "\r\n";
  Write("CameraType.ini", szText);
  const ConfigCameraType table(m_dir.Path());
  EXPECT_EQ(table.GetCategory(1001), 3);
  EXPECT_EQ(table.GetCategory(1040), 3);
  EXPECT_EQ(table.GetCategory(1200), 0);  // beyond the buffer
}

TEST_F(ConfigFilesTest, MissingCameraTypeTableKnowsNoCamera) {
  const ConfigCameraType table(m_dir.Path());
  EXPECT_EQ(table.GetCategory(12), 0);
  EXPECT_EQ(table.GetDisplayName(12, 5), u"");
}
}  // namespace
