// The Wi-Fi and 3G side of a simulated camera's offline protocol.
#include <algorithm>
#include <cstring>

#include "SimOffline.h"

namespace camsim {
namespace {

// A 36-byte header describes the current network: four bytes and a 32-byte SSID. Each surveyed
// network then gets a 48-byte entry.
constexpr size_t kSurveyHeader = 36;
constexpr size_t kSurveyEntry = 48;
constexpr uint8_t kLinkSpeedHalfMbps = 108;

template <size_t N>
void ReadInto(CWireReader& body, std::array<uint8_t, N>& field) {
  auto bytes = body.ReadBytes(N);
  std::copy(bytes.begin(), bytes.end(), field.begin());
}

}  // namespace

std::optional<std::vector<uint8_t>> CSimOffline::AnswerWifi(CWireReader&, OfflineReply&) {
  const auto& s = m_wifi.settings;
  // The answer reports a link only when the enable byte is set and the configured link byte is
  // nonzero.
  const bool bLinked = s[2] != 0 && m_wifi.byLink != 0;
  // A nonzero web-auth address sets the flag byte and adds the address and the 50 text bytes, so
  // the answer's length varies.
  const bool bWebAuth = m_wifi.dwWebAuthIp != 0;
  CWireWriter out;
  WriteSerial(out, 20);
  out.WriteFixedText("", 6);
  out.WriteU8(bWebAuth ? 1 : 0);
  out.WriteU8(0);
  out.WriteU32(0);
  out.WriteBytes(m_wifi.interfaceBlock);
  out.WriteBytes(s);
  out.WriteU16(m_wifi.usSettings288);
  out.WriteU16(m_wifi.usSettings290);
  if (bWebAuth) {
    out.WriteU32(m_wifi.dwWebAuthIp);
    out.WriteBytes(m_wifi.webAuthTexts);
  }
  // The length counts the header, the count word and every entry. For example, two networks give
  // 36 + 4 + 96 = 136.
  out.WriteU32(static_cast<uint32_t>(kSurveyHeader + 4 + kSurveyEntry * m_wifi.survey.size()));
  // Survey header: the network the camera is on.
  out.WriteU8(bLinked ? m_wifi.byLink : 0);
  out.WriteU8(bLinked ? kLinkSpeedHalfMbps : 0);
  out.WriteU8(0);
  // The stored length is capped at 32 to fit the fixed field, so a stored 40 reports 32 bytes.
  const uint8_t bySsidLength = bLinked ? std::min<uint8_t>(s[3], 32) : 0;
  out.WriteU8(bySsidLength);
  out.WriteFixed(std::span(s).subspan(4, bySsidLength), 32);
  out.WriteU8(static_cast<uint8_t>(m_wifi.survey.size()));
  out.WriteFixedText("", 3);
  for (size_t i = 0; i < m_wifi.survey.size(); ++i) {
    const SurveyedNetwork& network = m_wifi.survey[i];
    // Each entry's BSSID ends with its 1-based position, so entries differ.
    for (uint8_t b : {0x02, 0x5C, 0x4D, 0x00, 0x00, static_cast<int>(i + 1)}) out.WriteU8(b);  // BSSID
    out.WriteU8(network.bySignal);
    out.WriteU8(static_cast<uint8_t>(network.szSsid.size()));
    out.WriteFixedText(network.szSsid, 32);
    out.WriteU8(network.byAuthMode);
    out.WriteU8(network.byEncryptType);
    out.WriteU8(2);  // 802.11g
    out.WriteU8(1);  // infrastructure
    out.WriteU8(network.byChannel);
    out.WriteFixedText("", 3);
  }
  return std::move(out.Data());
}

// Reads in the order of AnswerWifi's blocks and applies the values only after every read succeeds.
// Unlike the answer, the web-auth address and texts are always present. The link byte and the
// survey stay as configured.
std::optional<std::vector<uint8_t>> CSimOffline::SetWifi(CWireReader& body, OfflineReply& reply) {
  WifiState next = m_wifi;
  ReadInto(body, next.interfaceBlock);
  ReadInto(body, next.settings);
  next.usSettings288 = body.ReadU16();
  next.usSettings290 = body.ReadU16();
  next.dwWebAuthIp = body.ReadU32();
  ReadInto(body, next.webAuthTexts);
  m_wifi = next;
  return AnswerAccepted(body, reply);
}

// The serial is 32 bytes wide here. The dial, signal, SIM and network values are reported only by
// Answer3GStatus.
std::optional<std::vector<uint8_t>> CSimOffline::Answer3G(CWireReader&, OfflineReply&) {
  CWireWriter out;
  WriteSerial(out, 32);
  out.WriteU8(m_3g.byConnect);
  out.WriteU8(m_3g.byUseDefaultDial);
  out.WriteU8(m_3g.bySim);
  for (const Text32* pText : {&m_3g.apn, &m_3g.tel, &m_3g.account, &m_3g.password}) out.WriteBytes(*pText);
  return std::move(out.Data());
}

// An operation byte of 0 parses the values but keeps the old state; any other value stores them.
// Either way the answer is the accepted status.
std::optional<std::vector<uint8_t>> CSimOffline::Set3G(CWireReader& body, OfflineReply& reply) {
  ThreeGState next = m_3g;
  const uint8_t bOperation = body.ReadU8();
  next.byConnect = body.ReadU8();
  next.byUseDefaultDial = body.ReadU8();
  body.ReadU8();  // bIs3GCam: the camera knows what it is
  for (Text32* pText : {&next.apn, &next.tel, &next.account, &next.password}) ReadInto(body, *pText);
  if (bOperation != 0) m_3g = next;
  return AnswerAccepted(body, reply);
}

std::optional<std::vector<uint8_t>> CSimOffline::Answer3GStatus(CWireReader&, OfflineReply&) {
  CWireWriter out;
  WriteSerial(out, 32);
  for (uint32_t v : {m_3g.uDial, m_3g.uSignal, m_3g.uSimState, m_3g.uNetwork}) out.WriteU32(v);
  return std::move(out.Data());
}

}  // namespace camsim
