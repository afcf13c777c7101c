// Byte widths of text fields: the UTF-8 length of an edit's text decides whether it fits, and a cut
// never splits a character.
#include <gtest/gtest.h>

#include <string>

#include "protocol/Utf8Width.h"

// Utf8Length counts UTF-8 bytes of UTF-16 text. A surrogate pair counts as one four-byte
// character, so "a" plus the pair gives 5. A lone surrogate, high, low or at the end, counts 3.
TEST(Utf8WidthTest, LengthCountsTheBytesOfEachCharacter) {
  struct Case {
    const char* szName;
    std::u16string szText;
    size_t nBytes;
  };
  const Case cases[] = {
      {"empty", u"", 0},
      {"ASCII", u"Gate 7", 6},
      {"two-byte letters", u"\u00e9t\u00e9", 5},
      {"three-byte CJK", u"\u524d\u95e8", 6},
      {"surrogate pair", u"a\U0001F600", 5},
      {"lone high surrogate", std::u16string(1, char16_t(0xD800)), 3},
      {"lone low surrogate", std::u16string(1, char16_t(0xDC00)), 3},
      {"high surrogate at the end", u"ab" + std::u16string(1, char16_t(0xD83D)), 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    EXPECT_EQ(Utf8Length(c.szText), c.nBytes);
  }
}

// Utf8Prefix gives the longest byte count not above nWidth that ends on a character boundary.
// Width 4 over "a" plus a four-byte character gives 1, and width 0 gives 0.
TEST(Utf8WidthTest, PrefixNeverSplitsACharacter) {
  struct Case {
    const char* szName;
    std::string szText;
    size_t nWidth, nPrefix;
  };
  const Case cases[] = {
      {"fits", "Gate", 32, 4},
      {"exactly", "Gate", 4, 4},
      {"ASCII cut", "Gate 7", 4, 4},
      {"cut before a two-byte letter", "ab\xc3\xa9", 3, 2},
      {"cut inside a three-byte character", "\xe5\x89\x8d\xe9\x97\xa8", 5, 3},
      {"cut after a three-byte character", "\xe5\x89\x8d\xe9\x97\xa8", 3, 3},
      {"cut inside a four-byte character", "a\xf0\x9f\x98\x80", 4, 1},
      {"zero width", "abc", 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.szName);
    EXPECT_EQ(Utf8Prefix(c.szText, c.nWidth), c.nPrefix);
  }
}
