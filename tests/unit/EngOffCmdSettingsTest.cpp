// Checks of the wired, Wi-Fi and 3G settings before a set request: the error text of the first
// fault, the record untouched on failure, and what a passing input writes.
#include <gtest/gtest.h>

#include <cstring>

#include "EngOffCmdTestSupport.h"
#include "lang/LanguageTable.h"
#include "lang/TextIds.h"
#include "protocol/OffCmdAnswers.h"
#include "protocol/OffCmdSettings.h"

namespace {

using namespace offtest;

NetParam CameraNet() {
  NetParam n{};
  SetText(n.szSerial, kSerial);
  n.ucConnType = NET_CONN_DHCP;
  n.dwIP = 0x0A4D0009;
  n.dwNetmask = 0xFFFFFF00;
  SetText(n.szPPPOEUser, "old-user");
  return n;
}

// One wired fault: the input, and the text id and field name that the first failing check must
// report.
struct WiredCase {
  const char* pszName;
  WiredInput input;
  uint32_t dwTextId;
  const char* pszField;
};

TEST(EngOffCmdSettings, WiredFaultsNameTheirTextAndLeaveTheRecord) {
  // A host name and a trailing dot both fail address parsing. A static connection also needs a
  // non-zero address and mask. A password without a confirmation fails even when PPPoE is not
  // chosen. An unknown type gives the save-failed text instead of an address hint.
  const WiredCase cases[] = {
      {"ip not dotted", {.szIP = "10.77.0"}, IDS_HINT_INVALIDIP, "ip"},
      {"ip octet too big", {.szIP = "10.77.0.256"}, IDS_HINT_INVALIDIP, "ip"},
      {"host name", {.szGateway = "router.local"}, IDS_HINT_INVALIDIP, "gateway"},
      {"bad dns", {.szSecondaryDns = "8.8.8.8."}, IDS_HINT_INVALIDIP, "dns2"},
      {"static without address",
       {.ucConnType = NET_CONN_STATIC, .szIP = "0.0.0.0"},
       IDS_HINT_INVALIDIP,
       "ip"},
      {"static without mask",
       {.ucConnType = NET_CONN_STATIC, .szNetmask = "0.0.0.0"},
       IDS_HINT_INVALIDIP,
       "netmask"},
      {"passwords differ",
       {.ucConnType = NET_CONN_PPPOE, .szPassword = "a", .szConfirm = "b"},
       IDS_HINT_CONFIRMPASSERR,
       "confirm"},
      {"confirmation missing", {.szPassword = "a"}, IDS_HINT_CONFIRMPASSERR, "confirm"},
      {"unknown connection type", {.ucConnType = 3}, IDS_CTLTIP_SAVETOFAIL, "conntype"},
  };
  for (const WiredCase& c : cases) {
    SCOPED_TRACE(c.pszName);
    NetParam net = CameraNet();
    // The check reports the text and the field of the first fault it finds.
    const SettingCheck check = ApplyWiredSettings(c.input, net);
    EXPECT_EQ(check.dwTextId, c.dwTextId);
    EXPECT_STREQ(check.pszField, c.pszField);
    const NetParam original = CameraNet();
    // A byte comparison with a fresh baseline shows that a failing check leaves every field of the
    // record unchanged.
    EXPECT_EQ(std::memcmp(&net, &original, sizeof net), 0) << "record changed although the check failed";
  }
}

TEST(EngOffCmdSettings, WiredInputWritesOnlyWhatItGives) {
  NetParam net = CameraNet();
  // Only the type, manual DNS, address, gateway, first DNS and password are given. The password is
  // 40 bytes, longer than the field it is written to.
  WiredInput input{.ucConnType = NET_CONN_STATIC,
                   .bManualDns = true,
                   .szIP = "192.168.10.77",
                   .szGateway = "192.168.10.1",
                   .szPrimaryDns = "8.8.8.8",
                   .szPassword = "a-very-long-password-of-40-bytes-length!",
                   .szConfirm = "a-very-long-password-of-40-bytes-length!"};
  ASSERT_TRUE(ApplyWiredSettings(input, net).Ok());
  EXPECT_EQ(net.ucConnType, NET_CONN_STATIC);
  EXPECT_EQ(net.dwManualDns, 1u);
  EXPECT_EQ(net.dwIP, 0xC0A80A4Du);
  // No mask was given, so the baseline mask stays.
  EXPECT_EQ(net.dwNetmask, 0xFFFFFF00u);  // kept
  EXPECT_EQ(net.dwGateway, 0xC0A80A01u);
  EXPECT_EQ(net.dwPrimaryDns, 0x08080808u);
  // The user field was not given, so the old user stays.
  EXPECT_STREQ(net.szPPPOEUser, "old-user");
  // The password field keeps only the first 32 of the 40 bytes. The comparison uses 32 bytes
  // because no terminator is expected inside them.
  EXPECT_EQ(std::string(net.szPPPOEPassword, 32),
            std::string("a-very-long-password-of-40-bytes-length!", 32));
}

// A record read from an answer with survey entries "Cafe" (auth 4, encrypt 3) and "Lab", and no
// web-auth. Calling it twice gives identical records for the comparison below.
WifiInfo SurveyedWifi() {
  const Bytes body = WifiAnswer(kSerial, false, true, {SurveyEntry("Cafe", 4, 3), SurveyEntry("Lab", 0, 0)});
  CPacket packet(body.data(), body.size());
  WifiInfo info{};
  EXPECT_TRUE(ReadWifiAnswer(packet, info));
  return info;
}

TEST(EngOffCmdSettings, WifiNeedsTypeAndSsidOrChannelAndTakesTheSurveyedSecurity) {
  // The faults are: no network type, no SSID in infrastructure mode, ad-hoc with channel 0, and
  // ad-hoc channel 15. Each one gives the save-failed text and leaves the record unchanged.
  const struct {
    WifiInput input;
    const char* pszField;
  } faults[] = {
      {{.szSsid = "Cafe"}, "networktype"},
      {{.nNetworkType = WIFI_NET_INFRASTRUCTURE}, "ssid"},
      {{.nNetworkType = WIFI_NET_ADHOC, .szSsid = "Peer"}, "channel"},
      {{.nNetworkType = WIFI_NET_ADHOC, .szSsid = "Peer", .nAdhocChannel = 15}, "channel"},
  };
  for (const auto& f : faults) {
    WifiInfo info = SurveyedWifi();
    const SettingCheck check = ApplyWifiSettings(f.input, info);
    EXPECT_EQ(check.dwTextId, IDS_CTLTIP_SAVETOFAIL) << f.pszField;
    EXPECT_STREQ(check.pszField, f.pszField);
    const WifiInfo original = SurveyedWifi();
    EXPECT_EQ(std::memcmp(&info, &original, sizeof info), 0) << f.pszField;
  }

  WifiInfo info = SurveyedWifi();
  // The SSID matches the surveyed "Cafe" entry, so the record takes that entry's auth mode 4 and
  // encryption 3. The key index and key come from the input.
  ASSERT_TRUE(
      ApplyWifiSettings(
          {.nNetworkType = WIFI_NET_INFRASTRUCTURE, .szSsid = "Cafe", .byKeyIndex = 3, .szKey = "coffee-key"},
          info)
          .Ok());
  EXPECT_EQ(std::string(info.stSettings.szSsid, info.stSettings.bySsidLength), "Cafe");
  // The byte past the new 4-byte SSID is zero, so the longer SSID read from the answer is cleared,
  // not only overwritten in its first 4 bytes.
  EXPECT_EQ(info.stSettings.szSsid[4], 0);
  EXPECT_EQ(info.stSettings.byAuthMode, 4);
  EXPECT_EQ(info.stSettings.byEncryptType, 3);
  EXPECT_EQ(info.stSettings.byDefaultKeyIndex, 3);
  EXPECT_STREQ(info.stSettings.szWpaPsk, "coffee-key");

  // A 40-byte ad-hoc SSID is cut to 32. In ad-hoc mode the encryption is set to 1 and the key is
  // cleared, so the given key is never stored.
  ASSERT_TRUE(ApplyWifiSettings({.nNetworkType = WIFI_NET_ADHOC,
                                 .szSsid = std::string(40, 'n'),
                                 .nAdhocChannel = 6,
                                 .szKey = "ignored"},
                                info)
                  .Ok());
  EXPECT_EQ(info.stSettings.bySsidLength, 32);
  EXPECT_EQ(info.stSettings.byNetworkType, WIFI_NET_ADHOC);
  EXPECT_EQ(info.stSettings.byAdhocChannel, 6);
  EXPECT_EQ(info.stSettings.byEncryptType, 1);
  EXPECT_EQ(info.stSettings.szWpaPsk[0], 0);
}

TEST(EngOffCmdSettings, WebAuthNeedsANonZeroAddress) {
  // An empty string, a zero address, three octets and a trailing letter are all rejected with the
  // invalid-address text, and the stored address stays 0.
  for (const char* pszAddress : {"", "0.0.0.0", "192.168.1", "1.2.3.4x"}) {
    WifiInfo info{};
    EXPECT_EQ(ApplyWebAuthSettings({.szACIP = pszAddress}, info).dwTextId, IDS_HINT_INVALIDIP) << pszAddress;
    EXPECT_EQ(info.stWebAuth.dwACIP, 0u);
  }
  WifiInfo info{};
  // The fields are in order: address, name, an unchecked third text, and password. The 25-byte
  // name keeps 20 bytes, and the 11-byte password keeps 10.
  ASSERT_TRUE(ApplyWebAuthSettings({"10.0.0.1", std::string(25, 'n'), "guest", "12345678901"}, info).Ok());
  EXPECT_EQ(info.stWebAuth.dwACIP, 0x0A000001u);
  EXPECT_EQ(std::string(info.stWebAuth.szACName, 20), std::string(20, 'n'));
  EXPECT_EQ(std::string(info.stWebAuth.szPassword, 10), "1234567890");
}

TEST(EngOffCmdSettings, ThreeGCustomDialNeedsApnAndNumber) {
  ThreeGInfo info{};
  // A custom dial checks the APN before the number, and both report the empty-value text. Failed
  // calls leave the operation flag at 0.
  EXPECT_STREQ(ApplyThreeGDial({.bCustomDial = true, .szTelNum = "*99#"}, info).pszField, "apn");
  EXPECT_STREQ(ApplyThreeGDial({.bCustomDial = true, .szAPN = "cmnet"}, info).pszField, "telnum");
  EXPECT_EQ(ApplyThreeGDial({.bCustomDial = true, .szAPN = "cmnet"}, info).dwTextId,
            IDS_HINT_VALUE_EMPTY_ERROR);
  EXPECT_EQ(info.bOperation, 0);

  // A successful custom dial sets the operation flag, clears use-default and copies the texts.
  ASSERT_TRUE(ApplyThreeGDial({true, "cmnet", "*98#", "me", "pw"}, info).Ok());
  EXPECT_EQ(info.bOperation, 1);
  EXPECT_EQ(info.bUseDefaultDial, 0);
  EXPECT_STREQ(info.szAPN, "cmnet");
  EXPECT_STREQ(info.szPassword, "pw");
  // A non-custom dial sets use-default and clears the APN and number, even though both were given.
  ASSERT_TRUE(ApplyThreeGDial({false, "cmnet", "*98#", "me", "pw"}, info).Ok());
  EXPECT_EQ(info.bUseDefaultDial, 1);
  EXPECT_STREQ(info.szAPN, "");
  EXPECT_STREQ(info.szTelNum, "");

  // The connect type is written with no check and no result.
  ApplyThreeGConnectType(THREEG_CONNECT_WIRED, info);
  EXPECT_EQ(info.bConnectType, THREEG_CONNECT_WIRED);
}

TEST(EngOffCmdSettings, FailedCheckShowsItsText) {
  // Table 9 provides the English text checked below. The heap record lives until the end of the
  // full expression, long enough for the call.
  GetLanguageTable().LoadLanguage(9);
  EXPECT_EQ(SettingCheckText(ApplyWebAuthSettings({}, *std::make_unique<WifiInfo>())),
            u"Invalid IP address!");
}

}  // namespace
