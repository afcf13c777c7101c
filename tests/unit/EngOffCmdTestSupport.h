#pragma once
// Shared by the offline engine tests: big-endian wire bytes written independently of the code
// under test, and answer bodies built from the field tables.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <initializer_list>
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
  Wire& U8s(std::initializer_list<uint8_t> values) {
    for (uint8_t v : values) U8(v);
    return *this;
  }
  Wire& U32s(std::initializer_list<uint32_t> values) {
    for (uint32_t v : values) U32(v);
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
  Wire w;
  w.Fill(0xB5, 6).U8s({70, uint8_t(ssid.size())}).Text(ssid, 32).U8s({byAuth, byEncrypt, 2, 1, 6});
  return w.Fill(0, 3).b;
}

// A Wi-Fi answer body: fixed part, optional web-auth block, survey section of the entries plus
// nPad extra list bytes (N = 36 + 4 + 48 * entries + nPad; no section when bSurvey is false).
inline Bytes WifiAnswer(const char* pszSerial, bool bWebAuth, bool bSurvey, const std::vector<Bytes>& entries,
                        size_t nPad = 0, uint8_t byCount = 0xFF) {
  Wire w;
  w.Text(pszSerial, 20).Fill(0x66, 6).U8s({uint8_t(bWebAuth ? 1 : 0), 0x29}).U32(0x32323232);
  w.U8s({1, 2, 3, 4}).U32s({40, 44, 48, 52, 56});
  w.U8s({1, 0, 1, 7}).Text("HomeNet", 32).U8(2).Fill(0x37, 115);  // settings block
  w.Text("psk-secret", 64).U8s({7, 4}).Fill(0, 7).U8(11).Fill(0, 2);
  w.U16(0x0288).U16(0x0290);
  if (bWebAuth) w.U32(0xC0A80001).Text("ac-name", 20).Text("acct", 20).Text("pw", 10);
  if (!bSurvey) return w.U32(0).b;
  w.U32(uint32_t(36 + 4 + 48 * entries.size() + nPad));
  w.U8s({85, 108, 0, 7}).Text("HomeNet", 32);
  w.U8(byCount == 0xFF ? uint8_t(entries.size()) : byCount).Fill(0, 3);
  for (const Bytes& e : entries) w.Raw(e);
  return w.Fill(0, nPad).b;
}

}  // namespace offtest
