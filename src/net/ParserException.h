#pragma once
#include <exception>

// Thrown by CPacket when a read or write would pass the end of its buffer. It carries nothing:
// the engine that catches it drops the whole datagram.
class CParserException : public std::exception {
 public:
  const char* what() const noexcept override { return "CParserException"; }
};
