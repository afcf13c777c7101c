/*
 * Turns the bytes of a language table into id-to-text entries. The bytes are decoded as UTF-16LE
 * and split into lines, and each line is split at its first run of spaces or tabs into a key and a
 * text. Keys are looked up in the key table; unknown keys and lines without a text are skipped,
 * and escaped line breaks in the text are expanded.
 */
#include "lang/LanguageParser.h"

#include <string_view>

#include "lang/TextIds.h"

namespace {
constexpr char16_t kByteOrderMark = 0xFEFF;

std::u16string DecodeUtf16Le(std::span<const uint8_t> bytes) {
  std::u16string text;
  text.reserve(bytes.size() / 2);
  // An odd trailing byte is dropped: for example, 5 bytes give 2 code units.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    text.push_back(static_cast<char16_t>(bytes[i] | (bytes[i + 1] << 8)));
  }
  // Only a mark at the very start is removed; one further on stays in the text.
  if (!text.empty() && text.front() == kByteOrderMark) text.erase(0, 1);
  return text;
}

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string ExpandLineBreaks(std::u16string_view szText) {
  std::u16string out;
  out.reserve(szText.size());
  for (size_t i = 0; i < szText.size(); ++i) {
    // A backslash at the very end, or one followed by anything but n, is copied as is.
    if (szText[i] == u'\\' && i + 1 < szText.size() && szText[i + 1] == u'n') {
      out += u"\r\n";
      ++i;
    } else {
      out.push_back(szText[i]);
    }
  }
  return out;
}

void ParseLine(std::u16string_view szLine, TextMap& texts) {
  // Truncation happens before the key and text are split, so a long line loses the end of its
  // text.
  if (szLine.size() > kMaxLanguageLineLength) szLine = szLine.substr(0, kMaxLanguageLineLength);
  size_t nKeyEnd = 0;
  while (nKeyEnd < szLine.size() && !IsBlank(szLine[nKeyEnd])) ++nKeyEnd;
  size_t nTextBegin = nKeyEnd;
  while (nTextBegin < szLine.size() && IsBlank(szLine[nTextBegin])) ++nTextBegin;
  // This skips an empty line, a line that starts with a blank (empty key), and a key followed by
  // nothing or only blanks.
  if (nKeyEnd == 0 || nTextBegin == szLine.size()) return;
  const uint32_t dwId = FindTextId(szLine.substr(0, nKeyEnd));
  if (dwId != 0) texts.insert_or_assign(dwId, ExpandLineBreaks(szLine.substr(nTextBegin)));
}
}  // namespace

void ParseLanguageTable(std::span<const uint8_t> bytes, TextMap& texts) {
  const std::u16string text = DecodeUtf16Le(bytes);
  std::u16string_view rest = text;
  while (!rest.empty()) {
    // Lines end at CR LF; a bare LF is taken as a line end too.
    const size_t nEnd = rest.find(u'\n');
    std::u16string_view line = rest.substr(0, nEnd);
    if (line.ends_with(u'\r')) line.remove_suffix(1);
    ParseLine(line, texts);
    // npos means the last line had no line end, so the whole rest is dropped and the loop ends.
    rest.remove_prefix(nEnd == std::u16string_view::npos ? rest.size() : nEnd + 1);
  }
}
