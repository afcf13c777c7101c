// Secrets are wiped when their scope ends, whichever way it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>

#include "platform/SecureWipe.h"

namespace {
// Four kinds of secret, each filled before the wipe. AllWiped expects the text emptied, a present
// optional left present but empty, an absent optional still absent, and every byte of the array
// zero.
struct Secrets {
  std::string szText = "password-text-longer-than-the-small-buffer";
  std::optional<std::string> szRead = std::string("from stdin");
  std::optional<std::string> szNone;
  std::array<uint8_t, 16> block{};
  Secrets() { block.fill(0xA5); }
  bool AllWiped() const {
    return szText.empty() && szRead.has_value() && szRead->empty() && !szNone.has_value() &&
           std::all_of(block.begin(), block.end(), [](uint8_t by) { return by == 0; });
  }
};
}  // namespace

TEST(SecureWipeTest, WipeOnExitClearsEverySecretOnReturnAndOnException) {
  Secrets returned;
  // The lambda makes the early return leave the scope that holds wipe, so its destructor runs on
  // that path.
  [&] {
    const CWipeOnExit wipe(returned.szText, returned.szRead, returned.szNone, returned.block);
    if (returned.szText.size() > 1) return;  // an early return, as a refused input takes
  }();
  EXPECT_TRUE(returned.AllWiped());

  Secrets thrown;
  try {
    const CWipeOnExit wipe(thrown.szText, thrown.szRead, thrown.szNone, thrown.block);
    throw std::runtime_error("failed");
  } catch (const std::runtime_error&) {
  }
  EXPECT_TRUE(thrown.AllWiped());
}

TEST(SecureWipeTest, WipedTextKeepsNoCharactersInItsBuffer) {
  std::string szText = "password-text-longer-than-the-small-buffer";
  // The text is longer than a small-string buffer, so its characters sit in an allocated buffer;
  // pointer and length are taken before the wipe so those bytes can be checked afterwards.
  const char* pBuffer = szText.data();
  const size_t nLength = szText.size();
  SecureWipe(szText);
  EXPECT_TRUE(szText.empty());
  EXPECT_EQ(szText.data(), pBuffer) << "the buffer is kept, so it can be checked";
  EXPECT_TRUE(std::all_of(pBuffer, pBuffer + nLength, [](char c) { return c == 0; }));
}
