// Sections of the offline engine's records: D-server, wired network, Wi-Fi and 3G.
#include <algorithm>
#include <cstdio>
#include <iterator>
#include <string>

#include "cli/DeviceInfoPrinterTree.h"

namespace {

constexpr size_t SURVEY_LIST_HEAD = 36 + 4;  // survey header, then the count byte and 3 bytes

// The name of a coded value, or its number when the table has no name for it.
template <size_t N>
std::string CodeName(const char* const (&names)[N], uint32_t dwCode) {
  // Codes past the table or at a null slot print as their number: kAuthModes gives "5" for code 5
  // and "9" for code 9.
  if (dwCode < N && names[dwCode] != nullptr) return names[dwCode];
  return std::to_string(dwCode);
}

const char* const kConnTypes[] = {"dhcp", "static", "pppoe"};
const char* const kWifiNetworkTypes[] = {"infrastructure", "adhoc"};
// The survey codes run in the opposite order to the settings' network types: 0 is adhoc here but
// infrastructure in kWifiNetworkTypes.
const char* const kSurveyNetworkTypes[] = {"adhoc", "infrastructure"};
const char* const kAuthModes[] = {"open", "shared", "auto", "wpa", "wpaPsk", nullptr, "wpa2", "wpa2Psk"};
// Codes 1 and 2 both print as wep, so the text alone does not tell them apart.
const char* const kEncryptTypes[] = {"none", "wep", "wep", "tkip", "aes"};
const char* const kThreeGConnectTypes[] = {"wired", nullptr, "3g"};
const char* const kThreeGNetworks[] = {"none", "2G", "3G", "4G", "GPS"};

// An SSID cut to its length byte and at its first NUL.
std::string SsidText(const char (&ssid)[32], uint8_t bySsidLength) {
  // The length byte is clamped to the 32-byte array: a length of 40 reads the whole array, and 5
  // reads at most five bytes.
  return CameraFieldText(ssid, std::min<size_t>(bySsidLength, sizeof ssid));
}

std::string MacText(const uint8_t (&mac)[6]) {
  // 20 bytes hold the 17 characters of six hex pairs and five colons, plus the NUL.
  char text[20];
  std::snprintf(text, sizeof text, "%02X:%02X:%02X:%02X:%02X:%02X", mac[0], mac[1], mac[2], mac[3], mac[4],
                mac[5]);
  return text;
}

// Scans the raw bytes, padding included, so any set byte anywhere in the block counts.
bool HasNonZeroByte(const void* pBytes, size_t nBytes) {
  const auto* p = static_cast<const uint8_t*>(pBytes);
  return std::any_of(p, p + nBytes, [](uint8_t b) { return b != 0; });
}

void AddWifiSurvey(InfoNode& section, const WifiInfo& wifi) {
  const WifiSurveyHeader& header = wifi.stSurveyHeader;
  // Link speed is the raw byte times 500, e.g. 108 gives 54000 in speedKbps.
  section.Object("link")
      .Number("quality", header.byLinkQuality)
      .Number("speedKbps", header.byLinkSpeed * 500)
      .Text("ssid", SsidText(header.szSsid, header.bySsidLength));
  // Counts the whole entries that fit in the reported length after the list head: a length of 40
  // plus three entry sizes fits three, and a length under 40 fits none, without underflow.
  const size_t nFit = wifi.dwSurveyLength >= SURVEY_LIST_HEAD
                          ? (wifi.dwSurveyLength - SURVEY_LIST_HEAD) / sizeof(WifiSurveyEntry)
                          : 0;
  // The count byte, the entries that fit and the array capacity all limit the list, and the
  // smallest wins, so a count larger than the data never reads past either bound.
  const size_t nCount = std::min({static_cast<size_t>(wifi.bySurveyCount), nFit, std::size(wifi.arSurvey)});
  InfoNode& survey = section.Array("survey");
  for (size_t i = 0; i < nCount; ++i) {
    const WifiSurveyEntry& entry = wifi.arSurvey[i];
    survey.Object()
        .Text("bssid", MacText(entry.byBssid))
        .Number("signal", entry.bySignal)
        .Text("ssid", SsidText(entry.szSsid, entry.bySsidLength))
        .Text("authMode", CodeName(kAuthModes, entry.byAuthMode))
        .Text("encryptType", CodeName(kEncryptTypes, entry.byEncryptType))
        .Number("wirelessMode", entry.byWirelessMode)
        .Text("networkType", CodeName(kSurveyNetworkTypes, entry.byNetworkType))
        .Number("channel", entry.byChannel);
  }
}

}  // namespace

void BuildDServer(InfoNode& section, const DeviceInfo& device) {
  section.Field("address", device.stDServerInfo.szDServerIP)
      .Field("address2", device.stDServerInfo.szDServerIP2);
}

// The obtained values are shown only when their presence byte is set.
void BuildNetParam(InfoNode& section, const DeviceInfo& device) {
  const NetParam& net = device.stNetParam;
  section.Text("connection", CodeName(kConnTypes, net.ucConnType))
      .Flag("manualDns", net.dwManualDns != 0)
      .Flag("pppoeNotObtained", net.bIsPPPOENotGet != 0)
      .Flag("dhcpNotObtained", net.bIsDHCPNotGet != 0)
      .Address("address", net.dwIP)
      .Address("netmask", net.dwNetmask)
      .Address("gateway", net.dwGateway)
      .Address("primaryDns", net.dwPrimaryDns)
      .Address("secondaryDns", net.dwSecondaryDns);
  if (net.byFirstObtainedPresent) section.Address("firstObtained", net.dwFirstObtained);
  if (net.bySecondObtainedPresent) section.Address("secondObtained", net.dwSecondObtained);
  // The PPPoE password goes through Secret with its array size, never through Field.
  section.Field("pppoeUser", net.szPPPOEUser)
      .Secret("pppoePassword", net.szPPPOEPassword, sizeof net.szPPPOEPassword);
}

void BuildWifi(InfoNode& section, const DeviceInfo& device) {
  // pWifiInfo must be non-null; the "wifi" row of kSections tests it before building.
  const WifiInfo& wifi = *device.pWifiInfo;
  const WifiSettingsBlock& settings = wifi.stSettings;
  section.Flag("enabled", settings.bEnable != 0)
      .Text("networkType", CodeName(kWifiNetworkTypes, settings.byNetworkType))
      .Text("ssid", SsidText(settings.szSsid, settings.bySsidLength))
      .Number("defaultKeyIndex", settings.byDefaultKeyIndex)
      .Text("authMode", CodeName(kAuthModes, settings.byAuthMode))
      .Text("encryptType", CodeName(kEncryptTypes, settings.byEncryptType))
      .Number("adhocChannel", settings.byAdhocChannel)
      .Secret("key", settings.szWpaPsk, sizeof settings.szWpaPsk);
  const WifiWebAuthBlock& webAuth = wifi.stWebAuth;
  // The webAuth object appears only when some byte of the block is set; an all-zero block is left
  // out.
  if (HasNonZeroByte(&webAuth, sizeof webAuth)) {
    section.Object("webAuth")
        .Address("acAddress", webAuth.dwACIP)
        .Field("acName", webAuth.szACName)
        .Field("account", webAuth.szAccount)
        .Secret("password", webAuth.szPassword, sizeof webAuth.szPassword);
  }
  // A zero survey length leaves out both the link object and the survey array.
  if (wifi.dwSurveyLength != 0) AddWifiSurvey(section, wifi);
}

void BuildThreeG(InfoNode& section, const DeviceInfo& device) {
  // pThreeGInfo must be non-null; the "threeG" row of kSections tests it before building.
  const ThreeGInfo& threeG = *device.pThreeGInfo;
  section.Text("connectType", CodeName(kThreeGConnectTypes, threeG.bConnectType))
      .Flag("useDefaultDial", threeG.bUseDefaultDial != 0)
      .Number("simType", threeG.bSimType)
      .Field("apn", threeG.szAPN)
      .Field("dialNumber", threeG.szTelNum)
      .Field("account", threeG.szAccount)
      .Secret("password", threeG.szPassword, sizeof threeG.szPassword);
}

void BuildThreeGStatus(InfoNode& section, const DeviceInfo& device) {
  const ThreeGStatus& status = device.st3GStatus;
  // Only unDial equal to 1 counts as dialed; any other value gives false.
  section.Flag("dialed", status.unDial == 1)
      .Number("signal", status.unSignal)
      .Number("simState", status.unSimState)
      .Text("network", CodeName(kThreeGNetworks, status.unNetwork));
}
