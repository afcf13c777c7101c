/*
 * Answers offline-protocol datagrams for one simulated camera. Handle reads the common header,
 * looks the request code up in kRules, checks the request's serial field against this camera when
 * the rule has one, and calls the rule's member handler with the reader placed at the rest of the
 * body. Bytes a handler returns are wrapped by BuildOfflineDatagram under the rule's answer code.
 * Set handlers change the wired, D-server, Wi-Fi or 3G state that later queries report, and may
 * fill the reply's move target or delayed answers. The constructor seeds that state from the
 * scenario's offline configuration.
 */
#include "SimOffline.h"

#include <algorithm>
#include <cstring>

#include "ScenarioValues.h"
#include "SimLog.h"

namespace camsim {
namespace {

// Width of the serial field in most requests and answers. IsOwnSerial never compares more than
// this many bytes, even where a rule's field is 32 wide.
constexpr size_t kSerialBytes = 20;

// Zero-fills the field, then copies at most N bytes of text. A text of N bytes or more fills the
// whole field with no zero after it, and a longer one is cut at N.
template <size_t N>
void CopyText(std::array<uint8_t, N>& field, std::string_view text) {
  field.fill(0);
  std::memcpy(field.data(), text.data(), std::min(text.size(), N));
}

// Reads exactly N bytes into the field. A body shorter than N makes the read fail, which Handle
// passes on as CWireError.
template <size_t N>
void ReadInto(CWireReader& body, std::array<uint8_t, N>& field) {
  auto bytes = body.ReadBytes(N);
  std::copy(bytes.begin(), bytes.end(), field.begin());
}

}  // namespace

// The 16-byte header holds the group code, the code, a zero word, the total length, a zero word
// and two zero double words. For example, a 21-byte body gives a length of 37. Handle skips the
// same 16 bytes on input.
std::vector<uint8_t> BuildOfflineDatagram(uint8_t byCode, std::span<const uint8_t> body) {
  CWireWriter out;
  out.WriteU8(kOfflineGroupCode);
  out.WriteU8(byCode);
  out.WriteU16(0);
  out.WriteU16(static_cast<uint16_t>(16 + body.size()));
  out.WriteU16(0);
  out.WriteU32(0);
  out.WriteU32(0);
  out.WriteBytes(body);
  return std::move(out.Data());
}

// Each entry gives a request code, its answer code, the width of the serial field after the header
// (0 for none), a log name and a handler. Handle takes the first entry that matches, so codes must
// stay unique. Set network parameters answers as 0x81, like the query, because both end in
// AnswerNetParam. Requests with width 0 are answered by every camera that hears them.
const CSimOffline::Rule CSimOffline::kRules[] = {
    {0x01, 0x81, 32, "set network parameters", &CSimOffline::SetNetParam},
    {0x02, 0x81, 0, "network parameters", &CSimOffline::AnswerNetParam},
    {0x05, 0x85, 0, "D-server info", &CSimOffline::AnswerDServer},
    {0x08, 0x88, 32, "set D-server", &CSimOffline::SetDServer},
    {0x29, 0xa9, 32, "Wi-Fi query", &CSimOffline::AnswerWifi},
    {0x2a, 0xaa, 32, "Wi-Fi set", &CSimOffline::SetWifi},
    {0x2b, 0xab, 32, "Wi-Fi query 2", &CSimOffline::AnswerWifi},
    {0x2c, 0xac, 32, "word pair", &CSimOffline::AnswerWord2},
    {0x2d, 0xad, 32, "byte pair", &CSimOffline::AnswerAccepted},
    {0x30, 0xb0, 32, "3G set", &CSimOffline::Set3G},
    {0x31, 0xb1, 32, "3G query", &CSimOffline::Answer3G},
    {0x42, 0xc2, 32, "3G status", &CSimOffline::Answer3GStatus},
    {0x36, 0xb6, 20, "firmware write request", &CSimOffline::AnswerFirmRequest},
    {0x37, 0xb7, 20, "firmware block", &CSimOffline::AnswerFirmBlock},
    {0x38, 0xb8, 20, "firmware write", &CSimOffline::AnswerFirmWrite},
};

// The wired address is seeded from the camera's own address, not from the offline section.
CSimOffline::CSimOffline(const CameraConfig& config)
    : m_szSerial(config.szSerial),
      m_szLabel(config.szLabel),
      m_firmware(config.offline.firmware, config.szLabel) {
  const OfflineConfig& c = config.offline;
  m_net.byConnType = c.byConnType;
  m_net.dwManualDns = c.bManualDns ? 1 : 0;
  m_net.dwIP = config.dwAddress;
  m_net.dwNetmask = c.dwNetmask;
  m_net.dwGateway = c.dwGateway;
  m_net.dwDns = c.dwDns;
  m_net.dwDns2 = c.dwDns2;
  CopyText(m_net.user, c.szPppoeUser);
  CopyText(m_net.password, c.szPppoePassword);

  // The 228-byte settings block is filled at fixed offsets: mode at 0, enable at 2, SSID length at
  // 3 with the SSID from 4, key from 152, then auth, encryption and channel. AnswerWifi reads the
  // enable byte and the SSID back from the same offsets.
  auto& s = m_wifi.settings;
  s[0] = c.byWifiMode;
  s[2] = c.bWifiEnable ? 1 : 0;
  s[3] = static_cast<uint8_t>(c.szWifiSsid.size());
  std::memcpy(&s[4], c.szWifiSsid.data(), c.szWifiSsid.size());
  s[36] = 1;
  std::memcpy(&s[152], c.szWifiKey.data(), c.szWifiKey.size());
  s[216] = c.byWifiAuth;
  s[217] = c.byWifiEncrypt;
  s[225] = c.byWifiChannel;
  m_wifi.byLink = c.byWifiLink;
  m_wifi.survey = c.survey;

  m_3g.byConnect = c.by3GConnect;
  m_3g.byUseDefaultDial = c.b3GDefaultDial ? 1 : 0;
  m_3g.bySim = c.by3GSim;
  CopyText(m_3g.apn, c.sz3GApn);
  CopyText(m_3g.tel, c.sz3GTel);
  CopyText(m_3g.account, c.sz3GAccount);
  CopyText(m_3g.password, c.sz3GPassword);
  m_3g.uDial = c.u3GDial;
  m_3g.uSignal = c.u3GSignal;
  m_3g.uSimState = c.u3GSimState;
  m_3g.uNetwork = c.u3GNetwork;
  // Both D-server fields are 31 bytes wide, so longer names are cut.
  CopyText(m_dserver, c.szDServer);
  CopyText(m_dserver2, c.szDServer2);
}

// An empty reply, with no answer, no move and no delayed datagrams, means the datagram is dropped.
OfflineReply CSimOffline::Handle(std::span<const uint8_t> datagram) {
  CWireReader reader(datagram);
  const uint8_t byGroup = reader.ReadU8();
  const uint8_t byCode = reader.ReadU8();
  // The rest of the header, including its length field, is skipped unchecked.
  reader.ReadBytes(14);
  const auto* rule =
      std::find_if(std::begin(kRules), std::end(kRules), [&](const Rule& r) { return r.byCode == byCode; });
  if (byGroup != kOfflineGroupCode || rule == std::end(kRules)) {
    LogVerbose("%s: ignores an offline datagram (group 0x%02X, code 0x%02X)", m_szLabel.c_str(), byGroup,
               byCode);
    return {};
  }
  // A serial that names another camera is dropped without logging, unlike an unknown code.
  if (rule->nSerialWidth != 0 && !IsOwnSerial(reader.ReadBytes(rule->nSerialWidth))) return {};
  LogVerbose("%s: <- offline %s", m_szLabel.c_str(), rule->pszName);
  OfflineReply reply;
  // A handler that returns nullopt sends nothing, but the reply can still carry a move or delayed
  // answers.
  if (auto body = (this->*rule->handler)(reader, reply))
    reply.answer = BuildOfflineDatagram(rule->byAnswerCode, *body);
  return reply;
}

// Compares the field, up to its first zero or 20 bytes, with the configured serial. For example, a
// 32-byte field holding ABC and zeros matches serial ABC, but a serial longer than 20 characters
// can never match.
bool CSimOffline::IsOwnSerial(std::span<const uint8_t> field) const {
  const auto* pBegin = reinterpret_cast<const char*>(field.data());
  const size_t nMax = std::min(field.size(), kSerialBytes);
  return std::string_view(pBegin, strnlen(pBegin, nMax)) == m_szSerial;
}

// Parses into a copy, so m_net changes only if every read succeeds. The field order matches the
// order in which AnswerNetParam writes the stored parameters.
std::optional<std::vector<uint8_t>> CSimOffline::SetNetParam(CWireReader& body, OfflineReply& reply) {
  NetState next = m_net;
  next.byConnType = body.ReadU8();
  ReadInto(body, next.byCarried);
  next.dwManualDns = body.ReadU32();
  const uint32_t dwIP = body.ReadU32();
  next.dwNetmask = body.ReadU32();
  next.dwGateway = body.ReadU32();
  next.dwDns = body.ReadU32();
  next.dwDns2 = body.ReadU32();
  next.dwCarried80 = body.ReadU32();
  ReadInto(body, next.user);
  ReadInto(body, next.password);
  // Only a static address moves the camera; on DHCP or PPPoE it keeps the one it has.
  if (next.byConnType == 1 && dwIP != 0 && dwIP != m_net.dwIP) {
    // The answer built below already reports the new address. The caller acts on moveTo after
    // sending it.
    next.dwIP = dwIP;
    reply.moveTo = dwIP;
    LogVerbose("%s: wired address becomes %s", m_szLabel.c_str(), FormatAddress(dwIP).c_str());
  }
  m_net = next;
  // Answers with the stored parameters so the client sees what was kept. That handler does not
  // read the body.
  return AnswerNetParam(body, reply);
}

// The address appears twice in the answer: once after the two status groups as the address in use,
// and again among the stored parameters.
std::optional<std::vector<uint8_t>> CSimOffline::AnswerNetParam(CWireReader&, OfflineReply&) {
  CWireWriter out;
  WriteSerial(out, kSerialBytes);
  out.WriteU8(m_net.byConnType == 2 ? 0 : 1);  // PPPoE address not obtained
  out.WriteU8(0);
  out.WriteU32(0);
  out.WriteU8(m_net.byConnType == 0 ? 0 : 1);  // DHCP address not obtained
  out.WriteU8(1);                              // the address in use
  out.WriteU32(m_net.dwIP);
  out.WriteU8(m_net.byConnType);
  out.WriteBytes(m_net.byCarried);
  for (uint32_t v : {m_net.dwManualDns, m_net.dwIP, m_net.dwNetmask, m_net.dwGateway, m_net.dwDns,
                     m_net.dwDns2, m_net.dwCarried80})
    out.WriteU32(v);
  out.WriteBytes(m_net.user);
  out.WriteBytes(m_net.password);
  return std::move(out.Data());
}

// Here the serial is 32 bytes wide. Six bytes of empty text come before the two server fields as
// stored.
std::optional<std::vector<uint8_t>> CSimOffline::AnswerDServer(CWireReader&, OfflineReply&) {
  CWireWriter out;
  WriteSerial(out, 32);
  out.WriteFixedText("", 6);
  out.WriteBytes(m_dserver);
  out.WriteBytes(m_dserver2);
  return std::move(out.Data());
}

// Stores both server fields but sends no answer, although the rule names an answer code.
std::optional<std::vector<uint8_t>> CSimOffline::SetDServer(CWireReader& body, OfflineReply&) {
  ReadInto(body, m_dserver);
  ReadInto(body, m_dserver2);
  return std::nullopt;
}

// Echoes the first 16-bit value after the serial and stores nothing.
std::optional<std::vector<uint8_t>> CSimOffline::AnswerWord2(CWireReader& body, OfflineReply&) {
  const uint16_t usA = body.ReadU16();
  CWireWriter out;
  WriteSerial(out, kSerialBytes);
  out.WriteU16(usA);
  return std::move(out.Data());
}

// A single zero status byte after the serial. SetWifi and Set3G also end with this answer.
std::optional<std::vector<uint8_t>> CSimOffline::AnswerAccepted(CWireReader&, OfflineReply&) {
  CWireWriter out;
  WriteSerial(out, kSerialBytes);
  out.WriteU8(0);
  return std::move(out.Data());
}

// CSimFirmware decides the status. When it returns none, no answer is sent.
std::optional<std::vector<uint8_t>> CSimOffline::AnswerFirmRequest(CWireReader& body, OfflineReply&) {
  const std::optional<uint8_t> status = m_firmware.Request(body.ReadU32());
  if (!status) return std::nullopt;
  CWireWriter out;
  WriteSerial(out, kSerialBytes);
  out.WriteU8(*status);
  return std::move(out.Data());
}

// The block number and all remaining body bytes go to CSimFirmware. The answer carries the
// acknowledged value it returns, or nothing.
std::optional<std::vector<uint8_t>> CSimOffline::AnswerFirmBlock(CWireReader& body, OfflineReply&) {
  const uint32_t uBlock = body.ReadU32();
  const std::optional<uint32_t> acked = m_firmware.Block(uBlock, body.ReadBytes(body.Remaining()));
  if (!acked) return std::nullopt;
  CWireWriter out;
  WriteSerial(out, kSerialBytes);
  out.WriteU32(*acked);
  return std::move(out.Data());
}

// The first report answers the command; the others follow one step apart.
std::optional<std::vector<uint8_t>> CSimOffline::AnswerFirmWrite(CWireReader&, OfflineReply& reply) {
  // Each report is prefixed by the serial. The first goes out as the direct answer, and each later
  // one is built into a full 0xb8 datagram with its own delay. With no reports, nothing is sent.
  std::optional<std::vector<uint8_t>> first;
  for (const FirmwareReport& report : m_firmware.Write()) {
    CWireWriter out;
    WriteSerial(out, kSerialBytes);
    out.WriteBytes(report.bytes);
    if (!first)
      first = std::move(out.Data());
    else
      reply.later.push_back({report.uDelay_ms, BuildOfflineDatagram(0xb8, out.Data())});
  }
  return first;
}

}  // namespace camsim
