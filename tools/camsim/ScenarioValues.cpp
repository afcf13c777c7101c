/*
 * Parses single option values into typed fields, each failing with a short CScenarioError to which
 * the callers add the origin. Also holds the trimming, lowercasing and address formatting that the
 * parser uses.
 */
#include "ScenarioValues.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <charconv>

namespace camsim {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

bool ParseBool(std::string_view value) {
  std::string v = ToLower(value);
  if (v == "yes" || v == "on" || v == "true" || v == "1") return true;
  if (v == "no" || v == "off" || v == "false" || v == "0") return false;
  throw CScenarioError("expected yes or no");
}

// A 0x or 0X prefix switches to base 16 only when digits follow it, so "0x" alone is parsed as
// decimal and fails. Parsing into 64 bits lets values just above UINT32_MAX reach the range check.
// Signs, spaces and trailing text all throw. For example, "0x1F" gives 31.
uint32_t ParseUnsigned(std::string_view value, uint32_t uMax) {
  int base = 10;
  if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
    base = 16;
    value.remove_prefix(2);
  }
  uint64_t parsed = 0;
  auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), parsed, base);
  if (ec != std::errc() || end != value.data() + value.size() || value.empty()) {
    throw CScenarioError("expected a number");
  }
  if (parsed > uMax) throw CScenarioError("number larger than " + std::to_string(uMax));
  return static_cast<uint32_t>(parsed);
}

// std::stod skips leading whitespace and accepts forms like "1e-1". The negated range test also
// rejects "nan", which compares false both ways.
double ParseProbability(std::string_view value) {
  std::string text(value);
  size_t used = 0;
  double parsed = -1;
  try {
    parsed = std::stod(text, &used);
  } catch (const std::exception&) {
    used = 0;
  }
  if (used != text.size() || text.empty() || !(parsed >= 0.0 && parsed <= 1.0)) {
    throw CScenarioError("expected a probability from 0 to 1");
  }
  return parsed;
}

// "0a0B" gives {0x0A, 0x0B}, and an empty value gives an empty vector.
std::vector<uint8_t> ParseHex(std::string_view value) {
  if (value.size() % 2 != 0) throw CScenarioError("odd number of hex digits");
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < value.size(); i += 2) {
    int hi = HexDigit(value[i]);
    int lo = HexDigit(value[i + 1]);
    if (hi < 0 || lo < 0) throw CScenarioError("not a hex digit");
    bytes.push_back(static_cast<uint8_t>(hi << 4 | lo));
  }
  return bytes;
}

uint32_t ParseAddress(std::string_view value) {
  in_addr addr{};
  if (inet_pton(AF_INET, std::string(value).c_str(), &addr) != 1)
    throw CScenarioError("expected an IPv4 address");
  return ntohl(addr.s_addr);
}

// The bytes are copied as given into a zero-filled array, so a shorter password is padded with
// zeros.
Password ParsePassword(std::string_view value) {
  if (value.size() > 16) throw CScenarioError("a password has at most 16 bytes");
  Password password{};
  std::copy(value.begin(), value.end(), password.begin());
  return password;
}

std::string FormatAddress(uint32_t dwAddress) {
  return std::to_string(dwAddress >> 24) + "." + std::to_string(dwAddress >> 16 & 0xFF) + "." +
         std::to_string(dwAddress >> 8 & 0xFF) + "." + std::to_string(dwAddress & 0xFF);
}

// Each char goes through unsigned char because std::tolower on a negative char is undefined.
std::string ToLower(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

// Text made only of whitespace gives an empty string.
std::string Trim(std::string_view text) {
  size_t begin = text.find_first_not_of(" \t\r\n");
  if (begin == std::string_view::npos) return {};
  size_t end = text.find_last_not_of(" \t\r\n");
  return std::string(text.substr(begin, end - begin + 1));
}

}  // namespace camsim
