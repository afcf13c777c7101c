#pragma once
// Records of the offline engine: wired network parameters, the Wi-Fi block, the 3G record, the
// 3G status and the D-server info. Plain structs whose in-memory layout matches the offsets the
// device model and the pages rely on; the engine fills them field by field from the wire.
#include <cstddef>
#include <cstdint>

constexpr size_t OFF_SERIAL_FIELD = 32;  // a serial number widened into a zero-filled field
constexpr size_t OFF_SERIAL_WIRE = 20;   // the serial number as most answers carry it

// Wired connection types (ucConnType).
enum NetConnType : uint8_t {
  NET_CONN_DHCP = 0,
  NET_CONN_STATIC = 1,
  NET_CONN_PPPOE = 2,
};

// Wired network parameters, one per camera (148 bytes). Addresses in host order.
struct NetParam {
  char szSerial[OFF_SERIAL_FIELD];  // 0
  uint8_t ucConnType;               // 32: NetConnType
  uint8_t byCarried33[3];           // 33: sent back unchanged
  uint32_t dwManualDns;             // 36: non-zero: use the DNS servers below while on DHCP
  uint8_t bIsPPPOENotGet;           // 40
  uint8_t bIsDHCPNotGet;            // 41
  uint8_t byPad42[2];               // 42
  uint32_t dwIP;                    // 44
  uint32_t dwSecondObtained;        // 48: 0xFFFFFFFF when bySecondObtainedPresent is 0
  uint8_t bySecondObtainedPresent;  // 52
  uint8_t byPad53[3];               // 53
  uint32_t dwFirstObtained;         // 56: 0 when byFirstObtainedPresent is 0
  uint8_t byFirstObtainedPresent;   // 60
  uint8_t byPad61[3];               // 61
  uint32_t dwNetmask;               // 64
  uint32_t dwGateway;               // 68
  uint32_t dwPrimaryDns;            // 72
  uint32_t dwSecondaryDns;          // 76
  uint32_t dwCarried80;             // 80: sent back unchanged
  char szPPPOEUser[32];             // 84
  char szPPPOEPassword[32];         // 116
};
static_assert(sizeof(NetParam) == 148);
static_assert(offsetof(NetParam, dwSecondObtained) == 48 && offsetof(NetParam, szPPPOEPassword) == 116);

// The address the device manager orders cameras by (offset 48 of the record).
inline uint32_t NetParamSortAddress(const NetParam& net) { return net.dwSecondObtained; }

// Wi-Fi interface block (24 bytes), sent back unchanged by the Wi-Fi set request.
struct WifiInterfaceBlock {
  uint8_t byHead[4];
  uint32_t dwValues[5];
};
static_assert(sizeof(WifiInterfaceBlock) == 24);

// Wi-Fi network types (byNetworkType, the index of the network-type choice).
enum WifiNetworkType : uint8_t {
  WIFI_NET_INFRASTRUCTURE = 0,
  WIFI_NET_ADHOC = 1,
};

// Wi-Fi settings block (228 bytes); bytes without a name are carried unchanged.
struct WifiSettingsBlock {
  uint8_t byNetworkType;      // 0: WifiNetworkType
  uint8_t byCarried1;         // 1
  uint8_t bEnable;            // 2: the "Enable Wifi" switch
  uint8_t bySsidLength;       // 3
  char szSsid[32];            // 4
  uint8_t byDefaultKeyIndex;  // 36: default WEP key index
  uint8_t byCarried37[115];   // 37
  char szWpaPsk[64];          // 152: WPA pre-shared key
  uint8_t byAuthMode;         // 216
  uint8_t byEncryptType;      // 217
  uint8_t byCarried218[7];    // 218
  uint8_t byAdhocChannel;     // 225
  uint8_t byCarried226[2];    // 226
};
static_assert(sizeof(WifiSettingsBlock) == 228 && offsetof(WifiSettingsBlock, byAdhocChannel) == 225);

// Web authentication of a hotspot (54 bytes on the wire; 2 bytes of padding in memory).
struct WifiWebAuthBlock {
  uint32_t dwACIP;  // access controller address, host order
  char szACName[20];
  char szAccount[20];
  char szPassword[10];
};
static_assert(sizeof(WifiWebAuthBlock) == 56);
constexpr size_t WIFI_WEBAUTH_WIRE = 54;

// Site-survey header (36 bytes): the link the camera is on.
struct WifiSurveyHeader {
  uint8_t byLinkQuality;  // 0
  uint8_t byLinkSpeed;    // 1: half megabits
  uint8_t byCarried2;     // 2
  uint8_t bySsidLength;   // 3
  char szSsid[32];        // 4
};
static_assert(sizeof(WifiSurveyHeader) == 36);

// One surveyed network (48 bytes).
struct WifiSurveyEntry {
  uint8_t byBssid[6];      // 0
  uint8_t bySignal;        // 6: percent
  uint8_t bySsidLength;    // 7
  char szSsid[32];         // 8
  uint8_t byAuthMode;      // 40
  uint8_t byEncryptType;   // 41
  uint8_t byWirelessMode;  // 42
  uint8_t byNetworkType;   // 43: 0 ad hoc, 1 infrastructure
  uint8_t byChannel;       // 44
  uint8_t byCarried45[3];  // 45
};
static_assert(sizeof(WifiSurveyEntry) == 48);

constexpr size_t WIFI_BLOCK_MIN = 440;
constexpr size_t WIFI_BLOCK_MAX = 5120;
constexpr size_t WIFI_SURVEY_OFFSET = 388;
constexpr size_t WIFI_SURVEY_ENTRIES_MAX = 98;

// The kept Wi-Fi block of a camera: a size word, then the answer's fields at fixed offsets. The
// engine always allocates the full 5120 bytes; dwSize tells how much of it the answer filled.
struct WifiInfo {
  uint32_t dwSize;                                    // 0: answer body length + 64
  uint8_t byPad4[4];                                  // 4
  char szSerial[OFF_SERIAL_WIRE + 1];                 // 8: 20 bytes and a terminating zero
  uint8_t byCarried29;                                // 29
  uint8_t byPad30[2];                                 // 30
  uint32_t dwCarried32;                               // 32
  WifiInterfaceBlock stInterface;                     // 36
  WifiSettingsBlock stSettings;                       // 60
  uint16_t usSettings288;                             // 288: trails the settings block on the wire
  uint16_t usSettings290;                             // 290
  WifiWebAuthBlock stWebAuth;                         // 292: zero unless the answer carried it
  uint32_t dwSurveyLength;                            // 348: N, 0 without a survey
  WifiSurveyHeader stSurveyHeader;                    // 352
  uint8_t bySurveyCount;                              // 388
  uint8_t byPad389[3];                                // 389
  WifiSurveyEntry arSurvey[WIFI_SURVEY_ENTRIES_MAX];  // 392
  uint8_t byTail[24];                                 // 5096
};
static_assert(sizeof(WifiInfo) == WIFI_BLOCK_MAX);
static_assert(offsetof(WifiInfo, stWebAuth) == 292 &&
              offsetof(WifiInfo, bySurveyCount) == WIFI_SURVEY_OFFSET);

// 3G connection choice (bConnectType).
enum ThreeGConnectType : uint8_t {
  THREEG_CONNECT_WIRED = 0,
  THREEG_CONNECT_3G = 2,
};

// The block the 3G set request carries after the serial (132 bytes).
struct ThreeGSetBlock {
  uint8_t bOperation;
  uint8_t bConnectType;     // ThreeGConnectType
  uint8_t bUseDefaultDial;  // non-zero: the camera dials with its default parameters
  uint8_t bIs3GCam;
  char szAPN[32];
  char szTelNum[32];
  char szAccount[32];
  char szPassword[32];
};
static_assert(sizeof(ThreeGSetBlock) == 132);

// The kept 3G record of a camera (165 bytes); from offset 33 it has the set block's layout.
struct ThreeGInfo {
  char szSerial[OFF_SERIAL_FIELD];  // 0
  uint8_t byZero32;                 // 32
  uint8_t bOperation;               // 33: always 0 in an answer
  uint8_t bConnectType;             // 34
  uint8_t bUseDefaultDial;          // 35
  uint8_t bSimType;                 // 36: bIs3GCam in the set block
  char szAPN[32];                   // 37
  char szTelNum[32];                // 69: dial number
  char szAccount[32];               // 101
  char szPassword[32];              // 133
};
static_assert(sizeof(ThreeGInfo) == 165);

// 3G link status (52 bytes, the last 4 reserved).
struct ThreeGStatus {
  char szSerial[OFF_SERIAL_FIELD];
  uint32_t unDial;
  uint32_t unSignal;
  uint32_t unSimState;
  uint32_t unNetwork;
  uint32_t unReserved;
};
static_assert(sizeof(ThreeGStatus) == 52);

// D-server info (100 bytes).
struct DServerInfo {
  char szSerial[OFF_SERIAL_FIELD];
  uint8_t byCarried[6];
  char szDServerIP[31];   // first address text
  char szDServerIP2[31];  // second address text; the first when the answer left it empty
};
static_assert(sizeof(DServerInfo) == 100);

// Port answer and result answer: built for one event only.
struct OffPortAnswer {
  char szSerial[OFF_SERIAL_FIELD];
  uint16_t usValue;
};
struct OffResultAnswer {
  char szSerial[OFF_SERIAL_FIELD];
  uint8_t byResult;
};
