/*
 * Fills a format text by scanning it once: each %d, %u or %s field takes the next argument,
 * whatever its type.
 */
#include "lang/TextFormat.h"

#include <string>

namespace {
void AppendArg(std::u16string& out, const TextArg& arg) {
  if (const auto* pNumber = std::get_if<int64_t>(&arg)) {
    // The number is written in decimal through to_string, whose characters are ASCII and widen one
    // to one into UTF-16.
    for (char c : std::to_string(*pNumber)) out.push_back(static_cast<char16_t>(c));
  } else {
    out += std::get<std::u16string_view>(arg);
  }
}
}  // namespace

std::u16string FormatTextArgs(std::u16string_view szFormat, std::initializer_list<TextArg> args) {
  std::u16string out;
  const TextArg* pNext = args.begin();
  for (size_t i = 0; i < szFormat.size(); ++i) {
    const char16_t c = szFormat[i];
    const char16_t field = i + 1 < szFormat.size() ? szFormat[i + 1] : u'\0';
    if (c == u'%' && field == u'%') {
      out.push_back(u'%');
      ++i;
    } else if (c == u'%' && (field == u'd' || field == u'u' || field == u's') && pNext != args.end()) {
      AppendArg(out, *pNext++);
      ++i;
    } else {
      out.push_back(c);
    }
  }
  return out;
}
