#pragma once
// A camera's settings as the offline protocol shows them (wired, Wi-Fi, 3G, D-server, firmware): the
// starting state that the set requests then change. Keys are listed in docs/camsim.md.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "SimFirmware.h"

namespace camsim {

// One network the camera's site survey lists.
struct SurveyedNetwork {
  std::string szSsid;
  uint8_t byAuthMode = 0;
  uint8_t byEncryptType = 0;
  uint8_t bySignal = 60;
  uint8_t byChannel = 6;
};

struct OfflineConfig {
  uint8_t byConnType = 1;  // 0 DHCP, 1 static, 2 PPPoE
  bool bManualDns = false;
  uint32_t dwNetmask = 0xFFFFFF00;
  uint32_t dwGateway = 0;
  uint32_t dwDns = 0;
  uint32_t dwDns2 = 0;
  std::string szPppoeUser;
  std::string szPppoePassword;

  bool bWifiEnable = false;
  std::string szWifiSsid;
  std::string szWifiKey;
  uint8_t byWifiMode = 0;  // 0 infrastructure, 1 ad hoc
  uint8_t byWifiAuth = 0;
  uint8_t byWifiEncrypt = 0;
  uint8_t byWifiChannel = 6;
  uint8_t byWifiLink = 0;  // link quality of the joined network; 0: not linked
  std::vector<SurveyedNetwork> survey;

  uint8_t by3GConnect = 0;  // 0 wired, 2 3G
  bool b3GDefaultDial = true;
  uint8_t by3GSim = 1;
  std::string sz3GApn;
  std::string sz3GTel;
  std::string sz3GAccount;
  std::string sz3GPassword;
  uint32_t u3GDial = 1;
  uint32_t u3GSignal = 80;
  uint32_t u3GSimState = 0;
  uint32_t u3GNetwork = 2;

  std::string szDServer;
  std::string szDServer2;

  FirmwareConfig firmware;
};

// False for a key that is not an offline key; throws CScenarioError for a bad value.
bool ApplyOfflineKey(OfflineConfig& config, std::string_view key, std::string_view value);

}  // namespace camsim
