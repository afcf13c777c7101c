#pragma once
// Request bodies are written through CPacket into a byte vector that ends where the writing ended.
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "net/Packet.h"

using CmdBody = std::vector<uint8_t>;

// Runs write(CPacket&) over a buffer of nCapacity bytes and returns the bytes written.
template <typename Writer>
CmdBody WriteBody(size_t nCapacity, Writer&& write) {
  CmdBody body(nCapacity);
  CPacket packet(body.data(), body.size());
  write(packet);
  body.resize(packet.Position());
  return body;
}

// A fixed-width text field (at most 256 bytes wide): the text's bytes, cut to the width, NUL-padded.
inline void WriteTextField(CPacket& packet, std::span<const char> text, size_t nWidth) {
  uint8_t field[256] = {};
  if (nWidth > sizeof field) throw CParserException();
  const size_t n = text.size() < nWidth ? text.size() : nWidth;
  for (size_t i = 0; i < n; ++i) field[i] = static_cast<uint8_t>(text[i]);
  packet.WriteBytes(field, nWidth);
}
