#pragma once
// An answer whose meaning is not known, passed on unparsed: valid only during the event.
#include <cstddef>
#include <cstdint>

struct RawAnswer {
  const uint8_t* pBody;
  size_t nLength;
};
