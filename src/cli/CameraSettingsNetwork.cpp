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

// --- Wi-Fi and 3G: one flow, by serial number ------------------------------------------------

// A link setting the offline engine keeps by serial number. Its set request starts from the kept
// record: the record's values fill the form, the given keys replace them (the secret one may come
// from standard input), the form is checked into a copy of the record and the copy is sent.
template <typename Record, typename Form>
struct SerialLink {
  uint8_t QueryDoneFlags::*pFlag;
  int (CEngOffCmd::*pQuery)(const char* szSerial);
  Record* DeviceInfo::*pKept;
  const char* pszMissing;  // the failure when the camera does not report the record
  std::vector<std::string> keys;
  const char* pszSecretKey;
  std::string Form::*pSecret;
  void (*Fill)(const Record& record, Form& form);
  void (*Take)(const std::string& key, const std::string& text, Form& form);
  SettingCheck (*Check)(const Form& form, Record& record);
  void (*Send)(CEngOffCmd& off, const char* szSerial, const Record& record);
  // What the user should know of the record sent (empty: nothing), e.g. a secret left out.
  std::string (*Note)(const Form& form, const Record& record) = nullptr;
};

template <typename Record, typename Form>
bool FetchLink(SettingRun& run, const SerialLink<Record, Form>& link) {
  const std::string serial = Serial(run.device);
  return FetchFlag(run, link.pFlag, [&] { return (Off(run).*link.pQuery)(serial.c_str()) > 0; });
}

template <typename Record, typename Form>
ApplyResult ApplyLink(SettingRun& run, const std::vector<std::string>& values,
                      const SerialLink<Record, Form>& link) {
  std::vector<std::pair<std::string, std::string>> pairs;
  std::string szError;
  if (!ParseKeyValues(values, link.keys, pairs, szError)) return Refused(szError);
  if (!FetchLink(run, link) || run.device.*link.pKept == nullptr)
    return {ApplyResult::Failed, link.pszMissing};
  Record record = *(run.device.*link.pKept);
  Form form;
  const CWipeOnExit wipe(record, form.*link.pSecret);
  link.Fill(record, form);
  for (const auto& [key, text] : pairs) {
    if (key != link.pszSecretKey) {
      link.Take(key, text, form);
      continue;
    }
    std::optional<std::string> secret = SecretValue(text);
    const CWipeOnExit wipeSecret(secret);
    if (!secret) return Refused(key + "=-: no " + key + " on standard input");
    form.*link.pSecret = *secret;
  }
  if (SettingCheck check = link.Check(form, record); !check.Ok()) return Unchecked(check);
  link.Send(Off(run), Serial(run.device).c_str(), record);
  return {ApplyResult::Sent, link.Note ? link.Note(form, record) : std::string()};
}

template <size_t N>
std::string FieldText(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

// The Wi-Fi form carries the switch, which is set after the check.
struct WifiForm : WifiInput {
  std::optional<bool> enable;
};

const SerialLink<WifiInfo, WifiForm> kWifi = {
    &QueryDoneFlags::bCmdGetWireless,
    &CEngOffCmd::Cmd_WifiQuery,
    &DeviceInfo::pWifiInfo,
    "the camera did not report its Wi-Fi settings",
    {"enable", "ssid", "type", "channel", "key"},
    "key",
    &WifiForm::szKey,
    [](const WifiInfo& info, WifiForm& form) {
      form.nNetworkType = info.stSettings.byNetworkType;
      form.szSsid = FieldText(info.stSettings.szSsid);
      form.byKeyIndex = info.stSettings.byDefaultKeyIndex;
      form.szKey = FieldText(info.stSettings.szWpaPsk);
    },
    [](const std::string& key, const std::string& text, WifiForm& form) {
      if (key == "enable") form.enable = text != "0";
      if (key == "ssid") form.szSsid = text;
      if (key == "type") form.nNetworkType = text == "adhoc" ? WIFI_NET_ADHOC : WIFI_NET_INFRASTRUCTURE;
      if (key == "channel") form.nAdhocChannel = std::atoi(text.c_str());
    },
    [](const WifiForm& form, WifiInfo& info) {
      SettingCheck check = ApplyWifiSettings(form, info);
      if (check.Ok() && form.enable) info.stSettings.bEnable = *form.enable;
      return check;
    },
    [](CEngOffCmd& off, const char* szSerial, const WifiInfo& info) { off.Cmd_WifiSet(szSerial, info); },
    // The security of a network comes from the camera's survey; a network it has not found is sent
    // without a key.
    [](const WifiForm& form, const WifiInfo& info) {
      if (form.szKey.empty() || info.stSettings.szWpaPsk[0] != 0) return std::string();
      return "the key was not applied: the camera has not found \"" + form.szSsid +
             "\" among the networks it surveyed (get wifi lists them)";
    },
};

const SerialLink<ThreeGInfo, ThreeGDialInput> kThreeG = {
    &QueryDoneFlags::bCmdGetWire3G,
    &CEngOffCmd::Cmd_3GQuery,
    &DeviceInfo::pThreeGInfo,
    "the camera did not report its 3G settings",
    {"default", "apn", "dial", "user", "password"},
    "password",
    &ThreeGDialInput::szPassword,
    [](const ThreeGInfo& info, ThreeGDialInput& form) {
      form.bCustomDial = true;
      form.szAPN = FieldText(info.szAPN);
      form.szTelNum = FieldText(info.szTelNum);
      form.szAccount = FieldText(info.szAccount);
      form.szPassword = FieldText(info.szPassword);
    },
    [](const std::string& key, const std::string& text, ThreeGDialInput& form) {
      if (key == "default") form.bCustomDial = text == "0";
      if (key == "apn") form.szAPN = text;
      if (key == "dial") form.szTelNum = text;
      if (key == "user") form.szAccount = text;
    },
    ApplyThreeGDial,
    [](CEngOffCmd& off, const char* szSerial, const ThreeGInfo& info) {
      off.Cmd_3GSet(szSerial, ThreeGSetBlockOf(info));
    },
};

bool FetchWifi(SettingRun& run) { return FetchLink(run, kWifi); }
void ShowWifi(SettingRun& run, CJsonWriter* pJson) { ShowSection(run, pJson, "wifi"); }
ApplyResult ApplyWifi(SettingRun& run, const std::vector<std::string>& values) {
  return ApplyLink(run, values, kWifi);
}

bool FetchThreeG(SettingRun& run) { return FetchLink(run, kThreeG); }
void ShowThreeG(SettingRun& run, CJsonWriter* pJson) { ShowSection(run, pJson, "threeG"); }
ApplyResult ApplyThreeG(SettingRun& run, const std::vector<std::string>& values) {
  return ApplyLink(run, values, kThreeG);
}
}  // namespace

const CameraSetting g_networkSettings[] = {
    {"network", FetchNetwork, ShowNetwork, ApplyNetwork},
    {"wifi", FetchWifi, ShowWifi, ApplyWifi},
    {"3g", FetchThreeG, ShowThreeG, ApplyThreeG},
};
const size_t g_nNetworkSettings = std::size(g_networkSettings);
