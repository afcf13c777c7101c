/*
 * Checks the conversions of platform/TextConv. It covers round trips between UTF-8 and UTF-16, the
 * replacement of malformed input by U+FFFD, and CameraTextToUtf16. That function takes camera
 * bytes as UTF-8 when they are valid, otherwise decodes them with a code page picked by the
 * language id, and ends at the first NUL.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/TextConv.h"

namespace {
TEST(TextConvTest, Utf8AndUtf16RoundTrip) {
  struct Case {
    std::string szUtf8;
    std::u16string szUtf16;
  } const cases[] = {
      {"", u""},
      {"Camera 01", u"Camera 01"},
      {"caf\xC3\xA9", u"caf\u00E9"},
      {"\xE4\xB8\xAD\xE6\x96\x87", u"\u4E2D\u6587"},
      {"\xF0\x9F\x98\x80", u"\xD83D\xDE00"},  // outside the BMP: a surrogate pair
  };
  for (const Case& c : cases) {
    // Each case is checked in both directions and for validity, so the table holds only valid
    // text.
    EXPECT_EQ(Utf8ToUtf16(c.szUtf8), c.szUtf16) << c.szUtf8;
    EXPECT_EQ(Utf16ToUtf8(c.szUtf16), c.szUtf8) << c.szUtf8;
    EXPECT_TRUE(IsValidUtf8(c.szUtf8)) << c.szUtf8;
  }
}

TEST(TextConvTest, MalformedInputBecomesReplacementCharacters) {
  struct Case {
    std::string szBytes;
    std::u16string szExpected;
  } const cases[] = {
      {"\xC0\xAF", u"\uFFFD\uFFFD"},                      // overlong "/"
      {"\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},            // a surrogate encoded as UTF-8
      {"\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},  // above U+10FFFF
      {"ab\xE4\xB8", u"ab\uFFFD\uFFFD"},                  // cut short
  };
  for (const Case& c : cases) {
    EXPECT_FALSE(IsValidUtf8(c.szBytes));
    // The replacement count follows the bytes that cannot form a character. The cut-off case "ab"
    // plus two lead bytes gives two replacements after "ab".
    EXPECT_EQ(Utf8ToUtf16(c.szBytes), c.szExpected);
  }
  // UTF-16 to UTF-8 replaces a lone high surrogate between 'a' and 'z' rather than failing.
  EXPECT_EQ(Utf16ToUtf8(u"a\xD800z"), "a\xEF\xBF\xBDz");
}

TEST(TextConvTest, CameraTextIsUtf8FirstThenTheLanguageCodePage) {
  struct Case {
    std::string szBytes;
    uint16_t wLanguageId;
    std::u16string szExpected;
  } const cases[] = {
      {"\xE4\xB8\xAD\xE6\x96\x87", 0x804, u"\u4E2D\u6587"},  // valid UTF-8 wins over GBK
      {"\xE4\xB8\xAD\xE6\x96\x87", 9, u"\u4E2D\u6587"},
      {"\xD6\xD0\xCE\xC4", 0x804, u"\u4E2D\u6587"},  // GBK
      {"\xA4\xA4\xA4\xE5", 0x404, u"\u4E2D\u6587"},  // BIG5
      {"caf\xE9\x80", 9, u"caf\u00E9\u20AC"},        // CP1252
      {"caf\xE9\x80", 0x407, u"caf\u00E9\u20AC"},
      {std::string("Cam\0\xFF garbage", 13), 0x804, u"Cam"},  // ends at the first NUL
      {"A\xFF"
       "B",
       0x804, u"A\uFFFDB"},  // not GBK either
  };
  for (const Case& c : cases) {
    // A failing case prints its raw bytes and language id.
    EXPECT_EQ(CameraTextToUtf16(c.szBytes, c.wLanguageId), c.szExpected) << c.szBytes << " " << c.wLanguageId;
  }
}
}  // namespace
