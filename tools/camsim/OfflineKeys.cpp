/*
 * Parses offline-protocol scenario keys into an OfflineConfig through a table that pairs each
 * exact, case-sensitive key with a setter. Each setter checks value ranges and text lengths with
 * small helpers and throws CScenarioError on a bad value. ApplyOfflineKey returns false only for a
 * key not in the table, so a caller can try other key sets. Some keys write the same field, so the
 * one applied last wins.
 */
#include <cstdint>
#include <utility>

#include "OfflineConfig.h"
#include "ScenarioValues.h"

namespace camsim {
namespace {

struct OfflineKey {
  std::string_view key;
  void (*apply)(OfflineConfig& c, std::string_view value);
};

// Any unsigned value up to 0xFF that ParseUnsigned accepts.
uint8_t Byte(std::string_view v) { return static_cast<uint8_t>(ParseUnsigned(v, 0xFF)); }

// The length is counted in bytes, not characters, and the error names the limit.
std::string Text(std::string_view v, size_t nMax) {
  if (v.size() > nMax) throw CScenarioError("at most " + std::to_string(nMax) + " bytes");
  return std::string(v);
}

uint8_t ParseConnType(std::string_view v) {
  // Case-insensitive, so Static and STATIC both give 1.
  const std::string value = ToLower(v);
  if (value == "dhcp") return 0;
  if (value == "static") return 1;
  if (value == "pppoe") return 2;
  throw CScenarioError("expected dhcp, static or pppoe");
}

// "SSID:auth:encrypt:signal:channel|..." with everything after the SSID optional.
std::vector<SurveyedNetwork> ParseSurvey(std::string_view v) {
  // Items split on '|' and fields on ':', so an SSID cannot contain either. "Home:4:2:80:11|Guest"
  // gives two networks, and the second keeps the defaults 0, 0, 60 and 6. An empty item between
  // two bars gives a network with an empty SSID.
  std::vector<SurveyedNetwork> networks;
  while (!v.empty()) {
    const size_t nEnd = v.find('|');
    std::string_view item = v.substr(0, nEnd);
    v = nEnd == std::string_view::npos ? std::string_view() : v.substr(nEnd + 1);
    std::vector<std::string_view> parts;
    for (size_t nColon; (nColon = item.find(':')) != std::string_view::npos; item.remove_prefix(nColon + 1))
      parts.push_back(item.substr(0, nColon));
    parts.push_back(item);
    if (parts.size() > 5) throw CScenarioError("a surveyed network is SSID:auth:encrypt:signal:channel");
    SurveyedNetwork network;
    network.szSsid = Text(parts[0], 32);
    uint8_t* const fields[] = {&network.byAuthMode, &network.byEncryptType, &network.bySignal,
                               &network.byChannel};
    // Fields fill in order, so "Lab:3" sets only the auth mode.
    for (size_t i = 1; i < parts.size(); ++i) *fields[i - 1] = Byte(parts[i]);
    networks.push_back(network);
  }
  // The count is checked only after the whole list has been parsed.
  if (networks.size() > 64) throw CScenarioError("at most 64 surveyed networks");
  return networks;
}

FirmwareFailure ParseFirmwareFailure(std::string_view v) {
  static constexpr std::pair<std::string_view, FirmwareFailure> kNames[] = {
      {"none", FirmwareFailure::None},
      {"refuse", FirmwareFailure::Refuse},
      {"silent", FirmwareFailure::Silent},
      {"wrongack", FirmwareFailure::WrongAck},
      {"transmission", FirmwareFailure::Transmission},
      {"stage0", FirmwareFailure::Stage0},
      {"stage1", FirmwareFailure::Stage1},
      {"stage2", FirmwareFailure::Stage2},
      {"stage3", FirmwareFailure::Stage3},
  };
  // Matched against the lowered names, so any case is accepted.
  const std::string value = ToLower(v);
  for (const auto& [name, enFailure] : kNames)
    if (name == value) return enFailure;
  throw CScenarioError("expected none, refuse, silent, wrongack, transmission or stage0 to stage3");
}

// dhcp is a yes/no shortcut for conntype: true gives 0 and false gives 1, so whichever of the two
// is applied later wins. wifimode and 3gconnect refuse no value; only adhoc or 3g, in any case,
// selects 1 or 2, and anything else gives 0. wifilink is capped at 100. The D-server names allow
// 31 bytes, while the other texts allow 32 or 64.
const OfflineKey kOfflineKeys[] = {
    {"conntype", [](OfflineConfig& c, std::string_view v) { c.byConnType = ParseConnType(v); }},
    {"dhcp", [](OfflineConfig& c, std::string_view v) { c.byConnType = ParseBool(v) ? 0 : 1; }},
    {"manualdns", [](OfflineConfig& c, std::string_view v) { c.bManualDns = ParseBool(v); }},
    {"netmask", [](OfflineConfig& c, std::string_view v) { c.dwNetmask = ParseAddress(v); }},
    {"gateway", [](OfflineConfig& c, std::string_view v) { c.dwGateway = ParseAddress(v); }},
    {"dns", [](OfflineConfig& c, std::string_view v) { c.dwDns = ParseAddress(v); }},
    {"dns2", [](OfflineConfig& c, std::string_view v) { c.dwDns2 = ParseAddress(v); }},
    {"pppoeuser", [](OfflineConfig& c, std::string_view v) { c.szPppoeUser = Text(v, 32); }},
    {"pppoepassword", [](OfflineConfig& c, std::string_view v) { c.szPppoePassword = Text(v, 32); }},
    {"wifienable", [](OfflineConfig& c, std::string_view v) { c.bWifiEnable = ParseBool(v); }},
    {"wifissid", [](OfflineConfig& c, std::string_view v) { c.szWifiSsid = Text(v, 32); }},
    {"wifikey", [](OfflineConfig& c, std::string_view v) { c.szWifiKey = Text(v, 64); }},
    {"wifimode", [](OfflineConfig& c, std::string_view v) { c.byWifiMode = ToLower(v) == "adhoc" ? 1 : 0; }},
    {"wifiauth", [](OfflineConfig& c, std::string_view v) { c.byWifiAuth = Byte(v); }},
    {"wifiencrypt", [](OfflineConfig& c, std::string_view v) { c.byWifiEncrypt = Byte(v); }},
    {"wifichannel", [](OfflineConfig& c, std::string_view v) { c.byWifiChannel = Byte(v); }},
    {"wifilink", [](OfflineConfig& c,
                    std::string_view v) { c.byWifiLink = static_cast<uint8_t>(ParseUnsigned(v, 100)); }},
    {"wifiscan", [](OfflineConfig& c, std::string_view v) { c.survey = ParseSurvey(v); }},
    {"3gconnect", [](OfflineConfig& c, std::string_view v) { c.by3GConnect = ToLower(v) == "3g" ? 2 : 0; }},
    {"3gdefaultdial", [](OfflineConfig& c, std::string_view v) { c.b3GDefaultDial = ParseBool(v); }},
    {"3gsim", [](OfflineConfig& c, std::string_view v) { c.by3GSim = Byte(v); }},
    {"3gapn", [](OfflineConfig& c, std::string_view v) { c.sz3GApn = Text(v, 32); }},
    {"3gtel", [](OfflineConfig& c, std::string_view v) { c.sz3GTel = Text(v, 32); }},
    {"3gaccount", [](OfflineConfig& c, std::string_view v) { c.sz3GAccount = Text(v, 32); }},
    {"3gpassword", [](OfflineConfig& c, std::string_view v) { c.sz3GPassword = Text(v, 32); }},
    {"3gdial", [](OfflineConfig& c, std::string_view v) { c.u3GDial = ParseUnsigned(v, UINT32_MAX); }},
    {"3gsignal", [](OfflineConfig& c, std::string_view v) { c.u3GSignal = ParseUnsigned(v, UINT32_MAX); }},
    {"3gsimstate",
     [](OfflineConfig& c, std::string_view v) { c.u3GSimState = ParseUnsigned(v, UINT32_MAX); }},
    {"3gnetwork", [](OfflineConfig& c, std::string_view v) { c.u3GNetwork = ParseUnsigned(v, UINT32_MAX); }},
    {"dserver", [](OfflineConfig& c, std::string_view v) { c.szDServer = Text(v, 31); }},
    {"dserver2", [](OfflineConfig& c, std::string_view v) { c.szDServer2 = Text(v, 31); }},
    {"firmwarestatus", [](OfflineConfig& c, std::string_view v) { c.firmware.byRequestStatus = Byte(v); }},
    {"firmwarefail",
     [](OfflineConfig& c, std::string_view v) { c.firmware.enFailure = ParseFirmwareFailure(v); }},
    {"firmwarefile", [](OfflineConfig& c, std::string_view v) { c.firmware.szImageFile = std::string(v); }},
    {"firmwarestep",
     [](OfflineConfig& c, std::string_view v) { c.firmware.uReportStep_ms = ParseUnsigned(v, 60000); }},
};

}  // namespace

// Linear search where the first matching entry applies. Every setter parses before it assigns, so
// a throwing value leaves config unchanged.
bool ApplyOfflineKey(OfflineConfig& config, std::string_view key, std::string_view value) {
  for (const OfflineKey& rule : kOfflineKeys) {
    if (rule.key == key) {
      rule.apply(config, value);
      return true;
    }
  }
  return false;
}

}  // namespace camsim
