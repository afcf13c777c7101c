/*
 * Builds and parses datagram fields in network byte order. CWireWriter appends to a vector it
 * owns. CWireReader walks a span it does not own, so the bytes must outlive the reader. Every read
 * goes through Take, which is the only place CWireError is thrown.
 */
#pragma once
// Big-endian writer and bounded reader for datagram bytes. A read past the end throws CWireError,
// which the simulator catches once per datagram.
#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>
#include <vector>

namespace camsim {

class CWireError : public std::runtime_error {
 public:
  CWireError() : std::runtime_error("datagram too short") {}
};

class CWireWriter {
 public:
  void WriteU8(uint8_t v) { m_data.push_back(v); }
  // Example: 0x1234 is written as 0x12 then 0x34; WriteU32 applies the same order to each half.
  void WriteU16(uint16_t v) {
    WriteU8(static_cast<uint8_t>(v >> 8));
    WriteU8(static_cast<uint8_t>(v));
  }
  void WriteU32(uint32_t v) {
    WriteU16(static_cast<uint16_t>(v >> 16));
    WriteU16(static_cast<uint16_t>(v));
  }
  void WriteBytes(std::span<const uint8_t> bytes) { m_data.insert(m_data.end(), bytes.begin(), bytes.end()); }
  // Fixed-width field: the bytes cut to width, NUL-padded.
  void WriteFixed(std::span<const uint8_t> bytes, size_t width) {
    // Example: "abc" at width 5 gives a b c 0 0; at width 2 it gives a b, with no terminating NUL.
    for (size_t i = 0; i < width; ++i) WriteU8(i < bytes.size() ? bytes[i] : 0);
  }
  void WriteFixedText(std::string_view text, size_t width) {
    WriteFixed({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, width);
  }

  std::vector<uint8_t>& Data() { return m_data; }

 private:
  std::vector<uint8_t> m_data;
};

class CWireReader {
 public:
  explicit CWireReader(std::span<const uint8_t> data) : m_data(data) {}

  uint8_t ReadU8() { return Take(1)[0]; }
  uint16_t ReadU16() {
    auto b = Take(2);
    return static_cast<uint16_t>(b[0] << 8 | b[1]);
  }
  uint32_t ReadU32() {
    auto b = Take(4);
    return uint32_t{b[0]} << 24 | uint32_t{b[1]} << 16 | uint32_t{b[2]} << 8 | b[3];
  }
  std::span<const uint8_t> ReadBytes(size_t n) { return Take(n); }
  size_t Remaining() const { return m_data.size() - m_pos; }

 private:
  std::span<const uint8_t> Take(size_t n) {
    // Comparing n with Remaining() cannot overflow the way m_pos + n could. A failed read leaves
    // the position where it was.
    if (n > Remaining()) throw CWireError();
    auto part = m_data.subspan(m_pos, n);
    m_pos += n;
    return part;
  }

  std::span<const uint8_t> m_data;
  size_t m_pos = 0;
};

}  // namespace camsim
