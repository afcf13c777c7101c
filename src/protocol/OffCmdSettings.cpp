/*
 * Validates input from the settings pages and writes it into the kept records: wired parameters
 * into NetParam, Wi-Fi and web-auth input into WifiInfo, and 3G dial and connect type into
 * ThreeGInfo. Each Apply returns an empty SettingCheck on success, or a text ID and the failing
 * field name. The wired apply edits a copy and stores it only after every check passes, so a
 * failure leaves the record untouched. The Wi-Fi, web-auth and dial applies finish all their
 * checks before their first write.
 */
#include "protocol/OffCmdSettings.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cstring>
#include <string_view>

#include "lang/LanguageTable.h"
#include "lang/TextIds.h"
#include "protocol/OffCmdAnswers.h"

namespace {

constexpr int ADHOC_CHANNEL_MIN = 1;
constexpr int ADHOC_CHANNEL_MAX = 14;
constexpr uint8_t WIFI_ENCRYPT_UNKNOWN_NETWORK = 1;

SettingCheck Fail(uint32_t dwTextId, const char* pszField) { return {dwTextId, pszField}; }

// The text cut to the field, NUL-padded.
void SetField(char* pField, size_t nWidth, std::string_view szText) {
  std::memset(pField, 0, nWidth);
  std::memcpy(pField, szText.data(), std::min(szText.size(), nWidth));
}

// An optional address text: absent keeps the value, present must parse.
bool TakeAddress(const std::optional<std::string>& szText, uint32_t& dwValue) {
  if (!szText) return true;
  std::optional<uint32_t> address = ParseDottedAddress(*szText);
  if (!address) return false;
  dwValue = *address;
  return true;
}

// Searches only the entries WifiSurveyEntryCount allows, comparing each stored SSID cut to its
// length byte (at most 32). With duplicate SSIDs, the first one wins.
const WifiSurveyEntry* FindSurveyed(const WifiInfo& info, std::string_view szSsid) {
  const size_t nEntries = WifiSurveyEntryCount(info);
  for (size_t i = 0; i < nEntries; ++i) {
    const WifiSurveyEntry& entry = info.arSurvey[i];
    const size_t nLength = std::min<size_t>(entry.bySsidLength, sizeof entry.szSsid);
    if (std::string_view(entry.szSsid, nLength) == szSsid) return &entry;
  }
  return nullptr;
}

}  // namespace

std::u16string SettingCheckText(const SettingCheck& check) { return GetText(check.dwTextId); }

// inet_pton accepts only a full dotted quad; the result is converted to host order, matching
// NetParam's addresses.
std::optional<uint32_t> ParseDottedAddress(const std::string& szText) {
  in_addr address{};
  if (inet_pton(AF_INET, szText.c_str(), &address) != 1) return std::nullopt;
  return ntohl(address.s_addr);
}

SettingCheck ApplyWiredSettings(const WiredInput& input, NetParam& net) {
  NetParam edited = net;
  if (input.ucConnType) {
    // Connection types above 2 are rejected before any other field is looked at.
    if (*input.ucConnType > NET_CONN_PPPOE) return Fail(IDS_CTLTIP_SAVETOFAIL, "conntype");
    edited.ucConnType = *input.ucConnType;
  }
  if (input.bManualDns) edited.dwManualDns = *input.bManualDns ? 1 : 0;
  if (!TakeAddress(input.szIP, edited.dwIP)) return Fail(IDS_HINT_INVALIDIP, "ip");
  if (!TakeAddress(input.szNetmask, edited.dwNetmask)) return Fail(IDS_HINT_INVALIDIP, "netmask");
  if (!TakeAddress(input.szGateway, edited.dwGateway)) return Fail(IDS_HINT_INVALIDIP, "gateway");
  if (!TakeAddress(input.szPrimaryDns, edited.dwPrimaryDns)) return Fail(IDS_HINT_INVALIDIP, "dns");
  if (!TakeAddress(input.szSecondaryDns, edited.dwSecondaryDns)) return Fail(IDS_HINT_INVALIDIP, "dns2");
  if (edited.ucConnType == NET_CONN_STATIC) {
    if (edited.dwIP == 0 || edited.dwIP == 0xFFFFFFFF) return Fail(IDS_HINT_INVALIDIP, "ip");
    if (edited.dwNetmask == 0) return Fail(IDS_HINT_INVALIDIP, "netmask");
  }
  // An absent text compares as empty: both absent passes, and a non-empty password with no
  // confirmation fails.
  if (input.szPassword.value_or("") != input.szConfirm.value_or(""))
    return Fail(IDS_HINT_CONFIRMPASSERR, "confirm");
  if (input.szUser) SetField(edited.szPPPOEUser, sizeof edited.szPPPOEUser, *input.szUser);
  if (input.szPassword) SetField(edited.szPPPOEPassword, sizeof edited.szPPPOEPassword, *input.szPassword);
  // The only write to the caller's record, reached only when every check above has passed.
  net = edited;
  return {};
}

SettingCheck ApplyWifiSettings(const WifiInput& input, WifiInfo& info) {
  if (input.nNetworkType != WIFI_NET_INFRASTRUCTURE && input.nNetworkType != WIFI_NET_ADHOC)
    return Fail(IDS_CTLTIP_SAVETOFAIL, "networktype");
  const bool bAdhoc = input.nNetworkType == WIFI_NET_ADHOC;
  // Infrastructure mode needs an SSID, while ad hoc mode may leave it empty but needs channel 1 to
  // 14. The channel is stored only in ad hoc mode, so infrastructure mode keeps the old one.
  if (!bAdhoc && input.szSsid.empty()) return Fail(IDS_CTLTIP_SAVETOFAIL, "ssid");
  if (bAdhoc && (input.nAdhocChannel < ADHOC_CHANNEL_MIN || input.nAdhocChannel > ADHOC_CHANNEL_MAX))
    return Fail(IDS_CTLTIP_SAVETOFAIL, "channel");

  WifiSettingsBlock& settings = info.stSettings;
  // The SSID is cut to 32 bytes before it is stored and looked up, so bySsidLength never exceeds
  // 32 and the lookup compares the same text.
  const std::string_view szSsid(input.szSsid.data(), std::min(input.szSsid.size(), sizeof settings.szSsid));
  SetField(settings.szSsid, sizeof settings.szSsid, szSsid);
  settings.bySsidLength = static_cast<uint8_t>(szSsid.size());
  settings.byNetworkType = static_cast<uint8_t>(input.nNetworkType);
  if (bAdhoc) settings.byAdhocChannel = static_cast<uint8_t>(input.nAdhocChannel);
  // For a surveyed network, auth mode and encryption come from the survey entry, and the key index
  // and key come from the input. Otherwise the encryption type becomes 1 and the key is cleared,
  // while auth mode and key index keep their values.
  if (const WifiSurveyEntry* pNetwork = FindSurveyed(info, szSsid)) {
    settings.byAuthMode = pNetwork->byAuthMode;
    settings.byEncryptType = pNetwork->byEncryptType;
    settings.byDefaultKeyIndex = input.byKeyIndex;
    SetField(settings.szWpaPsk, sizeof settings.szWpaPsk, input.szKey);
  } else {
    settings.byEncryptType = WIFI_ENCRYPT_UNKNOWN_NETWORK;
    SetField(settings.szWpaPsk, sizeof settings.szWpaPsk, "");
  }
  return {};
}

SettingCheck ApplyWebAuthSettings(const WebAuthInput& input, WifiInfo& info) {
  std::optional<uint32_t> address = ParseDottedAddress(input.szACIP);
  // Besides unparsable text, address 0 is rejected.
  if (!address || *address == 0) return Fail(IDS_HINT_INVALIDIP, "acip");
  WifiWebAuthBlock& auth = info.stWebAuth;
  auth.dwACIP = *address;
  SetField(auth.szACName, sizeof auth.szACName, input.szACName);
  SetField(auth.szAccount, sizeof auth.szAccount, input.szAccount);
  SetField(auth.szPassword, sizeof auth.szPassword, input.szPassword);
  return {};
}

SettingCheck ApplyThreeGDial(const ThreeGDialInput& input, ThreeGInfo& info) {
  // A custom dial needs an APN and a number, but the account and password may be empty. Without a
  // custom dial, all four texts are cleared rather than filled with FillThreeGDefaultDial's
  // defaults.
  if (input.bCustomDial && input.szAPN.empty()) return Fail(IDS_HINT_VALUE_EMPTY_ERROR, "apn");
  if (input.bCustomDial && input.szTelNum.empty()) return Fail(IDS_HINT_VALUE_EMPTY_ERROR, "telnum");
  const auto text = [&](const std::string& szValue) {
    return input.bCustomDial ? std::string_view(szValue) : "";
  };
  info.bOperation = 1;
  info.bUseDefaultDial = input.bCustomDial ? 0 : 1;
  SetField(info.szAPN, sizeof info.szAPN, text(input.szAPN));
  SetField(info.szTelNum, sizeof info.szTelNum, text(input.szTelNum));
  SetField(info.szAccount, sizeof info.szAccount, text(input.szAccount));
  SetField(info.szPassword, sizeof info.szPassword, text(input.szPassword));
  return {};
}

// No check is made; any enType value is stored as given.
void ApplyThreeGConnectType(ThreeGConnectType enType, ThreeGInfo& info) {
  info.bOperation = 1;
  info.bConnectType = enType;
}
