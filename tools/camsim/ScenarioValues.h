#pragma once
// Parsers for the values of scenario keys and command-line options. Each throws CScenarioError
// with a short reason; the caller adds where the value came from.
#include <algorithm>
#include <array>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Cipher.h"

namespace camsim {

class CScenarioError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

bool ParseBool(std::string_view value);                         // yes/no, on/off, true/false, 1/0
uint32_t ParseUnsigned(std::string_view value, uint32_t uMax);  // decimal or 0x-prefixed hex
double ParseProbability(std::string_view value);                // 0 to 1
std::vector<uint8_t> ParseHex(std::string_view value);          // even number of hex digits
uint32_t ParseAddress(std::string_view value);                  // dotted IPv4, host order
Password ParsePassword(std::string_view value);                 // at most 16 bytes, zero-padded

template <size_t N>
std::array<uint8_t, N> ParseHexArray(std::string_view value) {
  std::vector<uint8_t> bytes = ParseHex(value);
  if (bytes.size() != N) throw CScenarioError("expected " + std::to_string(2 * N) + " hex digits");
  std::array<uint8_t, N> out;
  std::copy(bytes.begin(), bytes.end(), out.begin());
  return out;
}

std::string FormatAddress(uint32_t dwAddress);
std::string Trim(std::string_view text);
std::string ToLower(std::string_view text);

}  // namespace camsim
