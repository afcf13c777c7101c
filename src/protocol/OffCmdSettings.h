#pragma once
// What a user may change in the wired, Wi-Fi and 3G settings, checked and written into a copy of
// the camera's record before a set request goes out. A failed check names the error text the
// network pages show; the record is left untouched then and nothing may be sent.
#include <cstdint>
#include <optional>
#include <string>

#include "protocol/OffCmdRecords.h"

struct SettingCheck {
  uint32_t dwTextId = 0;      // IDS_ error text; 0: the values can be sent
  const char* pszField = "";  // the value at fault
  bool Ok() const { return dwTextId == 0; }
};
// The error text of a failed check.
std::u16string SettingCheckText(const SettingCheck& check);

// Strict dotted form a.b.c.d, host order.
std::optional<uint32_t> ParseDottedAddress(const std::string& szText);

// Values left empty keep the record's.
struct WiredInput {
  std::optional<uint8_t> ucConnType{};  // NetConnType
  std::optional<bool> bManualDns{};
  std::optional<std::string> szIP{};  // addresses in dotted form
  std::optional<std::string> szNetmask{};
  std::optional<std::string> szGateway{};
  std::optional<std::string> szPrimaryDns{};
  std::optional<std::string> szSecondaryDns{};
  std::optional<std::string> szUser{};
  std::optional<std::string> szPassword{};  // with szConfirm, which must equal it
  std::optional<std::string> szConfirm{};
};
SettingCheck ApplyWiredSettings(const WiredInput& input, NetParam& net);

struct WifiInput {
  int nNetworkType = -1;   // WifiNetworkType; -1 not chosen
  std::string szSsid{};    // a surveyed network or free text; at most 32 bytes are used
  int nAdhocChannel = -1;  // 1 to 14 for ad hoc; -1 not chosen
  uint8_t byKeyIndex = 0;
  std::string szKey{};  // at most 64 bytes are used
};
// The security of a surveyed network of that SSID is taken over; an unknown one gets encryption
// type 1 and no key.
SettingCheck ApplyWifiSettings(const WifiInput& input, WifiInfo& info);

struct WebAuthInput {
  std::string szACIP{};      // access controller address, dotted
  std::string szACName{};    // cut to 20 bytes
  std::string szAccount{};   // cut to 20 bytes
  std::string szPassword{};  // cut to 10 bytes
};
SettingCheck ApplyWebAuthSettings(const WebAuthInput& input, WifiInfo& info);

struct ThreeGDialInput {
  bool bCustomDial = false;  // false: the camera's default dial parameters, the texts are emptied
  std::string szAPN{};
  std::string szTelNum{};
  std::string szAccount{};
  std::string szPassword{};
};
SettingCheck ApplyThreeGDial(const ThreeGDialInput& input, ThreeGInfo& info);
void ApplyThreeGConnectType(ThreeGConnectType enType, ThreeGInfo& info);
