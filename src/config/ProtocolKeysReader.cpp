/*
 * Builds ProtocolKeys from the struct's defaults, replacing each of the four fields only when
 * [PROTOCOL] holds a value that parses as hex of the allowed length. Each key goes through ReadKey
 * with its own parser, and HexDigits checks the optional "0x" and the digit count for all of them.
 */
#include "config/ProtocolKeysReader.h"

#include <optional>
#include <string>
#include <string_view>

#include "log/DebugLog.h"

namespace {
constexpr std::string_view kSection = "PROTOCOL";

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// The digits of a hex value without its optional "0x"; nullopt unless 1 to nMaxDigits hex digits.
std::optional<std::string_view> HexDigits(std::string_view szText, size_t nMaxDigits) {
  // The prefix is removed before the length check, so "0x" plus 8 digits meets a limit of 8.
  if (szText.starts_with("0x") || szText.starts_with("0X")) szText.remove_prefix(2);
  // A bare "0x" leaves no digits and is refused.
  if (szText.empty() || szText.size() > nMaxDigits) return std::nullopt;
  for (char c : szText) {
    if (HexDigit(c) < 0) return std::nullopt;
  }
  return szText;
}

std::optional<uint32_t> ParseHexNumber(std::string_view szText, size_t nMaxDigits) {
  const auto digits = HexDigits(szText, nMaxDigits);
  if (!digits) return std::nullopt;
  uint32_t dwValue = 0;
  // At most 8 digits, so the value fits in 32 bits: "1f" gives 0x1F.
  for (char c : *digits) dwValue = (dwValue << 4) | static_cast<uint32_t>(HexDigit(c));
  return dwValue;
}

std::optional<std::array<uint8_t, 8>> ParsePacketKey(std::string_view szText) {
  const auto digits = HexDigits(szText, 16);
  // Exactly 16 digits are required; a shorter key is refused, not padded.
  if (!digits || digits->size() != 16) return std::nullopt;
  std::array<uint8_t, 8> key{};
  for (size_t i = 0; i < key.size(); ++i) {
    // Digits are paired in order: the first two give key[0].
    key[i] = static_cast<uint8_t>(HexDigit((*digits)[2 * i]) << 4 | HexDigit((*digits)[2 * i + 1]));
  }
  return key;
}

// Applies the parsed value of a key when it is present and valid.
template <typename T, typename Parser>
void ReadKey(const CIniFile& ini, const char* pszKey, Parser parse, T& value) {
  const auto text = ini.GetValue(kSection, pszKey);
  // An empty value counts as absent and is not logged.
  if (!text || text->empty()) return;
  if (const auto parsed = parse(*text)) {
    // The 2-digit limit keeps packetmask within uint8_t before this narrowing cast.
    value = static_cast<T>(*parsed);
  } else {
    VLOG(1, "ReadProtocolKeys: [PROTOCOL] %s is not valid hex, default kept", pszKey);
  }
}
}  // namespace

ProtocolKeys ReadProtocolKeys(const CIniFile& ini) {
  ProtocolKeys keys;
  ReadKey(ini, "packetkey", ParsePacketKey, keys.packetKey);
  ReadKey(
      ini, "packetmask", [](std::string_view sz) { return ParseHexNumber(sz, 2); }, keys.packetMask);
  ReadKey(
      ini, "proofaddend1", [](std::string_view sz) { return ParseHexNumber(sz, 8); }, keys.proofAddend1);
  ReadKey(
      ini, "proofaddend2", [](std::string_view sz) { return ParseHexNumber(sz, 8); }, keys.proofAddend2);
  return keys;
}
