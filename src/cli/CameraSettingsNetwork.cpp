// Settings of the offline engine, addressed by serial number: wired network parameters, Wi-Fi and
// 3G dial settings. They reach a camera whose address does not fit the PC's subnet too.
#include <cstdio>
#include <cstring>

#include "cli/CameraSettings.h"
#include "cli/DeviceInfoPrinter.h"
#include "platform/SecureWipe.h"
#include "platform/TextConv.h"
#include "protocol/EngCmd.h"
#include "protocol/EngOffCmd.h"
#include "protocol/OffCmdRequests.h"
#include "protocol/OffCmdSettings.h"

namespace {
constexpr uint32_t NETWORK_SEARCH_PERIOD_MS = 2000;

CEngOffCmd& Off(SettingRun& run) { return run.session.App().EngOffCmd(); }

// The serial as the offline requests take it: NUL-terminated.
std::string Serial(const DeviceInfo& device) { return CameraSerial(device); }

ApplyResult Unchecked(const SettingCheck& check) { return Refused(Utf16ToUtf8(SettingCheckText(check))); }

// A value of "-" is read from standard input, so that secrets stay out of the command line.
std::optional<std::string> SecretValue(const std::string& value) {
  return value == "-" ? ReadSecretLine() : std::optional<std::string>(value);
}

// --- wired network -------------------------------------------------------------------------

bool FetchNetwork(SettingRun& run) {
  return FetchFlag(run, &QueryDoneFlags::bCmdGetNetParam,
                   [&] { return Off(run).Cmd_QueryNetParam(run.device.dwDVIPID) > 0; });
}

void ShowNetwork(SettingRun& run, CJsonWriter* pJson) { ShowSection(run, pJson, "netParam"); }

ApplyResult ApplyNetwork(SettingRun& run, const std::vector<std::string>& values) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::string szError;
  if (!ParseKeyValues(values, {"ip", "mask", "gateway", "dns", "dns2", "dhcp"}, pairs, szError))
    return Refused(szError);
  if (!FetchNetwork(run)) return {ApplyResult::Failed, "the camera did not report its network parameters"};
  WiredInput input;
  for (const auto& [key, text] : pairs) {
    if (key == "ip") input.szIP = text;
    if (key == "mask") input.szNetmask = text;
    if (key == "gateway") input.szGateway = text;
    if (key == "dns") input.szPrimaryDns = text;
    if (key == "dns2") input.szSecondaryDns = text;
    if (key == "dhcp") input.ucConnType = text == "0" ? NET_CONN_STATIC : NET_CONN_DHCP;
  }
  NetParam net = run.device.stNetParam;
  if (SettingCheck check = ApplyWiredSettings(input, net); !check.Ok()) return Unchecked(check);
  Off(run).Cmd_SetNetParam(net);

  // A camera given a static address moves there: wait until discovery hears it from that address.
  if (net.ucConnType == NET_CONN_STATIC && net.dwIP != run.device.dwIP) {
    CEngCmd& eng = CEngCmd::Instance();
    uint64_t nextSearch = 0;
    const bool bMoved = run.session.WaitUntil([&] {
      if (run.loop.NowMs() >= nextSearch) {
        eng.Search();
        nextSearch = run.loop.NowMs() + NETWORK_SEARCH_PERIOD_MS;
      }
      return run.device.dwIP == net.dwIP;
    });
    if (!bMoved) return {ApplyResult::Failed, "the camera was not heard from its new address"};
  }
  return {};
}

// --- Wi-Fi ---------------------------------------------------------------------------------

bool FetchWifi(SettingRun& run) {
  const std::string serial = Serial(run.device);
  return FetchFlag(run, &QueryDoneFlags::bCmdGetWireless,
                   [&] { return Off(run).Cmd_WifiQuery(serial.c_str()) > 0; });
}

void ShowWifi(SettingRun& run, CJsonWriter* pJson) { ShowSection(run, pJson, "wifi"); }

ApplyResult ApplyWifi(SettingRun& run, const std::vector<std::string>& values) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::string szError;
  if (!ParseKeyValues(values, {"enable", "ssid", "type", "channel", "key"}, pairs, szError))
    return Refused(szError);
  if (!FetchWifi(run) || run.device.pWifiInfo == nullptr)
    return {ApplyResult::Failed, "the camera did not report its Wi-Fi settings"};
  WifiInfo info = *run.device.pWifiInfo;
  WifiInput input;
  const CWipeOnExit wipe(info, input.szKey);
  input.nNetworkType = info.stSettings.byNetworkType;
  input.szSsid.assign(info.stSettings.szSsid, strnlen(info.stSettings.szSsid, sizeof info.stSettings.szSsid));
  input.byKeyIndex = info.stSettings.byDefaultKeyIndex;
  input.szKey.assign(info.stSettings.szWpaPsk,
                     strnlen(info.stSettings.szWpaPsk, sizeof info.stSettings.szWpaPsk));
  std::optional<bool> enable;
  for (const auto& [key, text] : pairs) {
    if (key == "enable") enable = text != "0";
    if (key == "ssid") input.szSsid = text;
    if (key == "type") input.nNetworkType = text == "adhoc" ? WIFI_NET_ADHOC : WIFI_NET_INFRASTRUCTURE;
    if (key == "channel") input.nAdhocChannel = std::atoi(text.c_str());
    if (key == "key") {
      std::optional<std::string> secret = SecretValue(text);
      const CWipeOnExit wipeSecret(secret);
      if (!secret) return Refused("key=-: no key on standard input");
      input.szKey = *secret;
    }
  }
  if (SettingCheck check = ApplyWifiSettings(input, info); !check.Ok()) return Unchecked(check);
  if (enable) info.stSettings.bEnable = *enable;
  Off(run).Cmd_WifiSet(Serial(run.device).c_str(), info);
  return {};
}

// --- 3G ------------------------------------------------------------------------------------

bool FetchThreeG(SettingRun& run) {
  const std::string serial = Serial(run.device);
  return FetchFlag(run, &QueryDoneFlags::bCmdGetWire3G,
                   [&] { return Off(run).Cmd_3GQuery(serial.c_str()) > 0; });
}

void ShowThreeG(SettingRun& run, CJsonWriter* pJson) { ShowSection(run, pJson, "threeG"); }

ApplyResult ApplyThreeG(SettingRun& run, const std::vector<std::string>& values) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::string szError;
  if (!ParseKeyValues(values, {"default", "apn", "dial", "user", "password"}, pairs, szError))
    return Refused(szError);
  if (!FetchThreeG(run) || run.device.pThreeGInfo == nullptr)
    return {ApplyResult::Failed, "the camera did not report its 3G settings"};
  ThreeGInfo info = *run.device.pThreeGInfo;
  ThreeGDialInput input;
  const CWipeOnExit wipe(info, input.szPassword);
  input.bCustomDial = true;
  input.szAPN.assign(info.szAPN, strnlen(info.szAPN, sizeof info.szAPN));
  input.szTelNum.assign(info.szTelNum, strnlen(info.szTelNum, sizeof info.szTelNum));
  input.szAccount.assign(info.szAccount, strnlen(info.szAccount, sizeof info.szAccount));
  input.szPassword.assign(info.szPassword, strnlen(info.szPassword, sizeof info.szPassword));
  for (const auto& [key, text] : pairs) {
    if (key == "default") input.bCustomDial = text == "0";
    if (key == "apn") input.szAPN = text;
    if (key == "dial") input.szTelNum = text;
    if (key == "user") input.szAccount = text;
    if (key == "password") {
      std::optional<std::string> secret = SecretValue(text);
      const CWipeOnExit wipeSecret(secret);
      if (!secret) return Refused("password=-: no password on standard input");
      input.szPassword = *secret;
    }
  }
  if (SettingCheck check = ApplyThreeGDial(input, info); !check.Ok()) return Unchecked(check);
  Off(run).Cmd_3GSet(Serial(run.device).c_str(), ThreeGSetBlockOf(info));
  return {};
}
}  // namespace

const CameraSetting g_networkSettings[] = {
    {"network", FetchNetwork, ShowNetwork, ApplyNetwork},
    {"wifi", FetchWifi, ShowWifi, ApplyWifi},
    {"3g", FetchThreeG, ShowThreeG, ApplyThreeG},
};
const size_t g_nNetworkSettings = std::size(g_networkSettings);
