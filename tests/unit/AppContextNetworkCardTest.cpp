// The choice of the local interface at start-up: the stored index when its address is the stored
// one or when there is a single interface; otherwise the front end's chooser decides.
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <string>

#include "ScratchDir.h"
#include "app/AppContext.h"
#include "platform/VirtualEventLoop.h"

namespace {
constexpr uint32_t IP_1 = 0x7F000001, IP_2 = 0x7F000002;

struct NetworkCardCase {
  const char* szName;
  const char* szIni;  // empty: no settings file
  std::vector<uint32_t> interfaces;
  int nChosen;  // what the chooser answers
  bool bAsked;
  uint32_t ulLocalIp;
};

TEST(AppContextNetworkCardTest, StoredChoiceOrTheChooser) {
  ASSERT_STREQ(std::getenv("VELMORA_NETNS"), "1") << "run inside scripts/netns-run.sh";
  const NetworkCardCase cases[] = {
      {"nothing stored, two interfaces", "", {IP_1, IP_2}, 1, true, IP_2},
      {"chooser cancelled", "", {IP_1, IP_2}, 0, true, IP_1},
      {"stored index fits its address",
       "[LOCAL]\nNETWORKCARD_INDEX=1\nLOCALIP=2130706434\n",
       {IP_1, IP_2},
       0,
       false,
       IP_2},
      {"stored address moved",
       "[LOCAL]\nNETWORKCARD_INDEX=0\nLOCALIP=2130706434\n",
       {IP_1, IP_2},
       1,
       true,
       IP_2},
      {"single interface never asks", "", {IP_1}, 1, false, IP_1},
      {"index past a single interface", "[LOCAL]\nNETWORKCARD_INDEX=3\n", {IP_1}, 0, false, 0},
  };
  for (const NetworkCardCase& c : cases) {
    SCOPED_TRACE(c.szName);
    const CScratchDir dir;
    if (*c.szIni != '\0') std::ofstream(dir.Path("Velmora.ini")) << c.szIni;
    bool bAsked = false;
    {
      CVirtualEventLoop loop;
      CAppContext app(loop);
      StartupOptions options;
      options.szConfigDir = dir.Path().string();
      options.localIpFilter = c.interfaces;
      options.bNoCapture = true;
      options.bSingleInstance = false;
      options.fnChooseNetworkCard = [&](const std::vector<uint32_t>& addresses, int) {
        bAsked = true;
        EXPECT_EQ(addresses, c.interfaces);
        return c.nChosen;
      };
      ASSERT_EQ(app.Start(options), StartupResult::Started);
      EXPECT_EQ(app.LocalIp(), c.ulLocalIp);
    }
    EXPECT_EQ(bAsked, c.bAsked);
  }
}
}  // namespace
