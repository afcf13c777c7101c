/*
 * Checks that a CLanguageWatch re-runs its text callback once for each switch that SwitchLanguage
 * accepts over the shared CNotifyManager, that it stops once the watch is destroyed, and that the
 * accepted choice is written to the settings file. The fixture writes a settings file holding ID=9
 * in a scratch folder before the config manager reads it, then loads table 9, so each test starts
 * from the same language.
 */
#include <gtest/gtest.h>

#include <QLabel>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "ScratchDir.h"
#include "app/LanguageSwitch.h"
#include "config/ConfigFileManager.h"
#include "lang/TextIds.h"
#include "ui/LanguageWatch.h"
#include "ui/UiText.h"

namespace fs = std::filesystem;

namespace {
class LanguageWatchTest : public ::testing::Test {
 protected:
  LanguageWatchTest() {
    std::ofstream(m_dir / "Velmora.ini", std::ios::binary) << "[LANGUAGE]\r\nID=9\r\n";
    m_pConfig = std::make_unique<CConfigFileManager>(m_dir);
    m_table.LoadLanguage(9);
  }
  std::string StoredSettings() const {
    std::ifstream file(m_dir / "Velmora.ini", std::ios::binary);
    // Reads the whole file in binary, so its CRLF line ends come back unchanged.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }

  CScratchDir m_scratch;
  // Members are initialized in declaration order, so this reference must stay below m_scratch.
  const fs::path& m_dir = m_scratch.Path();
  std::unique_ptr<CConfigFileManager> m_pConfig;
  CLanguageTable m_table;
  CNotifyManager m_hub;
};
}  // namespace

// An open window re-reads its texts after each switch; a refused switch leaves everything alone.
TEST_F(LanguageWatchTest, OpenWindowsFollowEverySwitchAndTheChoiceIsStored) {
  QLabel label;
  int nRetexts = 0;
  auto setTexts = [&] {
    ++nRetexts;
    label.setText(ToQString(m_table.GetText(IDS_CTLTIP_CANCEL)));
  };
  // The first call is made by hand, so the count starts at 1 and each accepted switch adds one.
  setTexts();
  CLanguageWatch watch(setTexts, m_hub);

  const struct {
    int nLanguageId;
    bool bSwitched;
    const char16_t* pszCancel;
  } steps[] = {
      {0x804, true, u"取消"},  {0x404, true, u"取消"}, {0x404, false, u"取消"},  // same id: no change
      {0x409, false, u"取消"}, {9, true, u"Cancel"},   {0x804, true, u"取消"},
  };
  // Trace: it is 1 before the loop, becomes 2 and then 3 for the first two steps, stays 3 for the
  // repeated 0x404 and the refused 0x409, becomes 4 for 9 and 5 for the last 0x804.
  int nExpectedRetexts = 1;
  for (const auto& step : steps) {
    SCOPED_TRACE(step.nLanguageId);
    EXPECT_EQ(SwitchLanguage(step.nLanguageId, *m_pConfig, m_table, m_hub), step.bSwitched);
    if (step.bSwitched) ++nExpectedRetexts;
    EXPECT_EQ(nRetexts, nExpectedRetexts);
    EXPECT_EQ(label.text(), QString::fromUtf16(step.pszCancel));
  }
  EXPECT_EQ(m_pConfig->GetLanguageID(), 0x804);
  // 0x804 is 2052 in decimal, which is the form the file holds.
  EXPECT_NE(StoredSettings().find("ID=2052"), std::string::npos) << StoredSettings();
  // A fresh manager re-reads the file, so this checks what is on disk rather than m_pConfig's
  // memory.
  EXPECT_EQ(CConfigFileManager(m_dir).GetLanguageID(), 0x804);
}

TEST_F(LanguageWatchTest, AClosedWindowIsNoLongerCalledAndSwitchingWithoutListenersWorks) {
  int nCalls = 0;
  {
    CLanguageWatch watch([&] { ++nCalls; }, m_hub);
    EXPECT_TRUE(SwitchLanguage(0x804, *m_pConfig, m_table, m_hub));
  }
  // The watch was destroyed with its scope, so this switch must not call it and nCalls stays at
  // the 1 from 0x804.
  EXPECT_TRUE(SwitchLanguage(9, *m_pConfig, m_table, m_hub));
  EXPECT_EQ(nCalls, 1);

  CNotifyManager unusedHub;  // no window ever registered: the switch must not raise an unknown id
  EXPECT_TRUE(SwitchLanguage(0x404, *m_pConfig, m_table, unusedHub));
  EXPECT_EQ(m_table.GetText(IDS_UPDATE_NORESPOND), u"攝影機沒有回應");
}
