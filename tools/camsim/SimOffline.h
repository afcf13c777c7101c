#pragma once
// One camera's side of the offline protocol: requests addressed by serial number, answered from
// the camera's wired, Wi-Fi, 3G and D-server state, which the set requests change. The layouts
// follow docs/protocol/offline.md.
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "Scenario.h"
#include "SimFirmware.h"
#include "Wire.h"

namespace camsim {

constexpr uint8_t kOfflineGroupCode = 0x80;
constexpr uint32_t kOfflineRequestGroup = 0xEC050701;  // 236.5.7.1
constexpr uint32_t kOfflineAnswerGroup = 0xEC050702;   // 236.5.7.2
constexpr uint16_t kOfflineGroupPort = 8000;
constexpr uint16_t kOfflineUnicastPort = 8001;

// A datagram the camera sends on its own after a delay, to where the request's answer went.
struct DelayedAnswer {
  uint32_t uDelay_ms;
  std::vector<uint8_t> datagram;
};

struct OfflineReply {
  std::optional<std::vector<uint8_t>> answer;  // the whole datagram
  std::optional<uint32_t> moveTo;              // the wired address changed: move after answering
  std::vector<DelayedAnswer> later;            // further answers (the firmware write reports)
};

class CSimOffline {
 public:
  explicit CSimOffline(const CameraConfig& config);

  // The reply to a datagram heard on the offline ports. Throws CWireError when it is too short.
  OfflineReply Handle(std::span<const uint8_t> datagram);
  // The camera's wired address, after a move or when a move failed.
  void SetAddress(uint32_t dwAddress) { m_net.dwIP = dwAddress; }

 private:
  using Text32 = std::array<uint8_t, 32>;
  struct NetState {
    uint8_t byConnType = 1;
    std::array<uint8_t, 3> byCarried{};
    uint32_t dwManualDns = 0, dwIP = 0, dwNetmask = 0, dwGateway = 0, dwDns = 0, dwDns2 = 0, dwCarried80 = 0;
    Text32 user{}, password{};
  };
  struct WifiState {
    std::array<uint8_t, 24> interfaceBlock{};  // wire bytes
    std::array<uint8_t, 228> settings{};
    uint16_t usSettings288 = 0, usSettings290 = 0;
    uint32_t dwWebAuthIp = 0;
    std::array<uint8_t, 50> webAuthTexts{};  // name 20, account 20, password 10
    uint8_t byLink = 0;
    std::vector<SurveyedNetwork> survey;
  };
  struct ThreeGState {
    uint8_t byConnect = 0, byUseDefaultDial = 1, bySim = 1;
    Text32 apn{}, tel{}, account{}, password{};
    uint32_t uDial = 0, uSignal = 0, uSimState = 0, uNetwork = 0;
  };

  using Handler = std::optional<std::vector<uint8_t>> (CSimOffline::*)(CWireReader& body,
                                                                       OfflineReply& reply);
  struct Rule {
    uint8_t byCode;
    uint8_t byAnswerCode;
    size_t nSerialWidth;  // 0: the request carries no serial number
    const char* pszName;
    Handler handler;
  };
  static const Rule kRules[];

  bool IsOwnSerial(std::span<const uint8_t> field) const;

  std::optional<std::vector<uint8_t>> SetNetParam(CWireReader& body, OfflineReply& reply);
  std::optional<std::vector<uint8_t>> AnswerNetParam(CWireReader& body, OfflineReply& reply);
  std::optional<std::vector<uint8_t>> AnswerDServer(CWireReader& body, OfflineReply& reply);
  std::optional<std::vector<uint8_t>> SetDServer(CWireReader& body, OfflineReply& reply);
  std::optional<std::vector<uint8_t>> AnswerWifi(CWireReader& body, OfflineReply& reply);
  std::optional<std::vector<uint8_t>> SetWifi(CWireReader& body, OfflineReply& reply);
  std::optional<std::vector<uint8_t>> AnswerWord2(CWireReader& body, OfflineReply& reply);
  std::optional<std::vector<uint8_t>> AnswerAccepted(CWireReader& body, OfflineReply& reply);
  std::optional<std::vector<uint8_t>> Set3G(CWireReader& body, OfflineReply& reply);
  std::optional<std::vector<uint8_t>> Answer3G(CWireReader& body, OfflineReply& reply);
  std::optional<std::vector<uint8_t>> Answer3GStatus(CWireReader& body, OfflineReply& reply);
  std::optional<std::vector<uint8_t>> AnswerFirmRequest(CWireReader& body, OfflineReply& reply);
  std::optional<std::vector<uint8_t>> AnswerFirmBlock(CWireReader& body, OfflineReply& reply);
  std::optional<std::vector<uint8_t>> AnswerFirmWrite(CWireReader& body, OfflineReply& reply);

  void WriteSerial(CWireWriter& out, size_t nWidth) const { out.WriteFixedText(m_szSerial, nWidth); }

  std::string m_szSerial;
  std::string m_szLabel;
  NetState m_net;
  WifiState m_wifi;
  ThreeGState m_3g;
  std::array<uint8_t, 31> m_dserver{};
  std::array<uint8_t, 31> m_dserver2{};
  CSimFirmware m_firmware;
};

// Header (group code, code, total length) and body of an offline datagram.
std::vector<uint8_t> BuildOfflineDatagram(uint8_t byCode, std::span<const uint8_t> body);

}  // namespace camsim
