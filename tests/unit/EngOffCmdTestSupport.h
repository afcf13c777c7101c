#pragma once
// Shared by the offline engine tests: big-endian wire bytes written independently of the code
// under test, and answer bodies built from the field tables.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace offtest {

using Bytes = std::vector<uint8_t>;

struct Wire {
  Bytes b;
  Wire& U8(uint8_t v) {
    b.push_back(v);
    return *this;
  }
  Wire& U16(uint16_t v) { return U8(uint8_t(v >> 8)).U8(uint8_t(v)); }
  Wire& U32(uint32_t v) { return U16(uint16_t(v >> 16)).U16(uint16_t(v)); }
  Wire& Text(const std::string& s, size_t n) {
    for (size_t i = 0; i < n; ++i) U8(i < s.size() ? uint8_t(s[i]) : 0);
    return *this;
  }
  Wire& Fill(uint8_t v, size_t n) {
    b.insert(b.end(), n, v);
    return *this;
  }
  Wire& Raw(const Bytes& more) {
    b.insert(b.end(), more.begin(), more.end());
    return *this;
  }
};

inline const char kSerial[] = "VLM-0042-CAM";

template <typename T>
void SetText(T& field, const char* psz) {
  std::memset(field, 0, sizeof field);
  std::memcpy(field, psz, std::min(std::strlen(psz), sizeof field));
}

// A survey entry: BSSID, signal, SSID length and SSID, authentication and encryption bytes.
inline Bytes SurveyEntry(const std::string& ssid, uint8_t byAuth, uint8_t byEncrypt) {
  return Wire().Fill(0xB5, 6).U8(70).U8(uint8_t(ssid.size())).Text(ssid, 32).U8(byAuth).U8(byEncrypt)
      .U8(2).U8(1).U8(6).Fill(0, 3).b;
}

// A Wi-Fi answer body: fixed part, optional web-auth block, survey section of the entries plus
// nPad extra list bytes (N = 36 + 4 + 48 * entries + nPad; no section when bSurvey is false).
inline Bytes WifiAnswer(const char* pszSerial, bool bWebAuth, bool bSurvey, const std::vector<Bytes>& entries,
                        size_t nPad = 0, uint8_t byCount = 0xFF) {
  Wire w;
  w.Text(pszSerial, 20).Fill(0x66, 6).U8(bWebAuth ? 1 : 0).U8(0x29).U32(0x32323232);
  w.U8(1).U8(2).U8(3).U8(4).U32(40).U32(44).U32(48).U32(52).U32(56);
  w.U8(1).U8(0).U8(1).U8(7).Text("HomeNet", 32).U8(2).Fill(0x37, 115).Text("psk-secret", 64).U8(7).U8(4)
      .Fill(0, 7).U8(11).Fill(0, 2);
  w.U16(0x0288).U16(0x0290);
  if (bWebAuth) w.U32(0xC0A80001).Text("ac-name", 20).Text("acct", 20).Text("pw", 10);
  if (!bSurvey) return w.U32(0).b;
  w.U32(uint32_t(36 + 4 + 48 * entries.size() + nPad));
  w.U8(85).U8(108).U8(0).U8(7).Text("HomeNet", 32);
  w.U8(byCount == 0xFF ? uint8_t(entries.size()) : byCount).Fill(0, 3);
  for (const Bytes& e : entries) w.Raw(e);
  return w.Fill(0, nPad).b;
}

}  // namespace offtest
