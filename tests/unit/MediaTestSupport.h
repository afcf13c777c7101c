#pragma once
// Shared by the media tests: media datagrams (segment header and payload), recognisable payloads,
// and the encoded test media of the build folder.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace mediatest {

// A payload of n bytes whose content depends on the seed and the position.
inline std::string Payload(size_t n, uint8_t bySeed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = char(uint8_t(bySeed + i * 7 + i / 251));
  return s;
}

// Segment header: kind (0 whole, 1 final, other non-final), ignored byte, sequence, offset in 256-byte units.
inline std::string Segment(uint8_t bySegment, uint16_t usSeq, uint32_t uOffsetUnits,
                           const std::string& szPayload) {
  std::string s;
  s += char(bySegment);
  s += '\0';
  s += char(usSeq >> 8);
  s += char(usSeq & 0xFF);
  for (int nShift = 24; nShift >= 0; nShift -= 8) s += char((uOffsetUnits >> nShift) & 0xFF);
  return s + szPayload;
}

// The datagrams of a frame cut into 1280-byte segments, in order.
inline std::vector<std::string> Segments(uint16_t usSeq, const std::string& szFrame) {
  if (szFrame.size() <= 1280) return {Segment(0, usSeq, 0, szFrame)};
  std::vector<std::string> out;
  for (size_t nOffset = 0; nOffset < szFrame.size(); nOffset += 1280) {
    const bool bFinal = nOffset + 1280 >= szFrame.size();
    out.push_back(Segment(bFinal ? 1 : 2, usSeq, uint32_t(nOffset / 256), szFrame.substr(nOffset, 1280)));
  }
  return out;
}

// Writes bits most significant first, with the Exp-Golomb codes of H.264.
class CBitWriter {
 public:
  void Bits(uint32_t uValue, unsigned nCount) {
    for (unsigned i = nCount; i-- > 0;) Bit((uValue >> i) & 1u);
  }
  void Bit(uint32_t uBit) {
    if (m_nBits % 8 == 0) m_bytes.push_back(0);
    if (uBit != 0) m_bytes.back() = uint8_t(m_bytes.back() | 0x80u >> (m_nBits % 8));
    ++m_nBits;
  }
  void Ue(uint32_t uValue) {
    const uint64_t ulCode = uint64_t(uValue) + 1;
    unsigned nLength = 0;
    while ((ulCode >> nLength) > 1) ++nLength;
    Bits(0, nLength);
    for (unsigned i = nLength + 1; i-- > 0;) Bit(uint32_t(ulCode >> i) & 1u);
  }
  void Se(int32_t nValue) { Ue(nValue > 0 ? uint32_t(2 * nValue - 1) : uint32_t(-2 * int64_t(nValue))); }
  // Zero bits up to the position.
  void PadTo(size_t nBit) {
    while (m_nBits < nBit) Bit(0);
  }
  size_t Position() const { return m_nBits; }
  const std::vector<uint8_t>& Bytes() { return m_bytes; }

 private:
  std::vector<uint8_t> m_bytes;
  size_t m_nBits = 0;
};

// A file of the encoded test media; the environment's VELMORA_MEDIA_DIR overrides the build's.
inline std::string MediaPath(const std::string& szName) {
  const char* pszDir = std::getenv("VELMORA_MEDIA_DIR");
  return std::string(pszDir != nullptr ? pszDir : VELMORA_MEDIA_DIR) + "/" + szName;
}

inline std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string MediaFile(const std::string& szName) {
  std::ifstream file(MediaPath(szName), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace mediatest
