/*
 * Converts text between UTF-8 and UTF-16 by hand, replacing each invalid sequence or lone
 * surrogate with U+FFFD. Camera text that is not valid UTF-8 is instead decoded with iconv, in a
 * code page chosen from a language id.
 */
#include "platform/TextConv.h"

#include <iconv.h>

#include <array>
#include <cerrno>

namespace {
constexpr char32_t kReplacement = 0xFFFD;

// Decodes one code point at szText[nPos]; returns its length in bytes, 0 when the sequence is invalid.
size_t DecodeUtf8(std::string_view szText, size_t nPos, char32_t& cp) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(szText[nPos + i]); };
  const unsigned char lead = byte(0);
  if (lead < 0x80) {
    cp = lead;
    return 1;
  }
  size_t nLength = 0;
  char32_t minimum = 0;
  // Leads 0x80..0xC1 and 0xF5..0xFF cannot start a sequence and fall to the invalid branch.
  if (lead >= 0xC2 && lead <= 0xDF) {
    nLength = 2;
    cp = lead & 0x1F;
    minimum = 0x80;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    nLength = 3;
    cp = lead & 0x0F;
    minimum = 0x800;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    nLength = 4;
    cp = lead & 0x07;
    minimum = 0x10000;
  } else {
    return 0;
  }
  // A sequence cut off by the end of the text is invalid and is not read past the end.
  if (nPos + nLength > szText.size()) return 0;
  for (size_t i = 1; i < nLength; ++i) {
    if ((byte(i) & 0xC0) != 0x80) return 0;
    // Each continuation byte adds six bits: C3 A9 gives (0x03 << 6) | 0x29 = 0xE9.
    cp = (cp << 6) | (byte(i) & 0x3F);
  }
  // The minimum rejects overlong forms such as E0 80 80 for U+0000; surrogates and values above
  // U+10FFFF are rejected too.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return nLength;
}

void AppendUtf16(std::u16string& out, char32_t cp) {
  if (cp < 0x10000) {
    out.push_back(static_cast<char16_t>(cp));
    return;
  }
  // Split into a surrogate pair: U+1F600 leaves 0xF600, giving 0xD800 + 0x3D = 0xD83D and 0xDC00 +
  // 0x200 = 0xDE00.
  cp -= 0x10000;
  out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
  out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
}

void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

// Decodes bytes of an iconv code page, replacing each byte that cannot be decoded.
std::u16string DecodeCodePage(std::string_view szText, const char* pszCodePage) {
  std::u16string out;
  iconv_t cd = iconv_open("UTF-16LE", pszCodePage);
  if (cd == reinterpret_cast<iconv_t>(-1)) {
    // Without a converter each input byte becomes one replacement character.
    out.assign(szText.size(), static_cast<char16_t>(kReplacement));
    return out;
  }
  // iconv's input pointer is not const; it only reads through it.
  char* pIn = const_cast<char*>(szText.data());
  size_t nInLeft = szText.size();
  std::array<char, 512> buffer{};
  while (nInLeft > 0) {
    char* pOut = buffer.data();
    // Each pass converts as much as fits the 512-byte buffer; E2BIG only means the buffer filled,
    // so the loop goes on with the rest.
    size_t nOutLeft = buffer.size();
    const size_t nResult = iconv(cd, &pIn, &nInLeft, &pOut, &nOutLeft);
    const size_t nProduced = buffer.size() - nOutLeft;
    // UTF-16LE units are assembled low byte first.
    for (size_t i = 0; i + 1 < nProduced; i += 2) {
      out.push_back(static_cast<char16_t>(static_cast<unsigned char>(buffer[i]) |
                                          (static_cast<unsigned char>(buffer[i + 1]) << 8)));
    }
    if (nResult == static_cast<size_t>(-1) && errno != E2BIG) {
      // EILSEQ or EINVAL (truncated sequence at the end): replace one byte and go on.
      out.push_back(static_cast<char16_t>(kReplacement));
      ++pIn;
      --nInLeft;
      // Resets the converter's shift state before resuming after the skipped byte.
      iconv(cd, nullptr, nullptr, nullptr, nullptr);
    }
  }
  iconv_close(cd);
  return out;
}
}  // namespace

std::u16string Utf8ToUtf16(std::string_view szText) {
  std::u16string out;
  out.reserve(szText.size());
  for (size_t nPos = 0; nPos < szText.size();) {
    char32_t cp = 0;
    const size_t nLength = DecodeUtf8(szText, nPos, cp);
    AppendUtf16(out, nLength ? cp : kReplacement);
    // An invalid sequence consumes one byte, so the next byte is tried as a new lead.
    nPos += nLength ? nLength : 1;
  }
  return out;
}

std::string Utf16ToUtf8(std::u16string_view szText) {
  std::string out;
  out.reserve(szText.size());
  for (size_t i = 0; i < szText.size(); ++i) {
    char32_t cp = szText[i];
    // A high surrogate followed by a low one forms one code point; any other surrogate becomes
    // U+FFFD.
    if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < szText.size() && szText[i + 1] >= 0xDC00 &&
        szText[i + 1] <= 0xDFFF) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (szText[i + 1] - 0xDC00);
      ++i;
    } else if (cp >= 0xD800 && cp <= 0xDFFF) {
      cp = kReplacement;
    }
    AppendUtf8(out, cp);
  }
  return out;
}

bool IsValidUtf8(std::string_view szText) {
  for (size_t nPos = 0; nPos < szText.size();) {
    char32_t cp = 0;
    const size_t nLength = DecodeUtf8(szText, nPos, cp);
    if (nLength == 0) return false;
    nPos += nLength;
  }
  return true;
}

const char* CodePageOfLanguage(uint16_t wLanguageId) {
  switch (wLanguageId) {
    case 0x804:
      return "GBK";
    case 0x404:
      return "BIG5";
    default:
      // Any other language id falls back to CP1252.
      return "CP1252";
  }
}

std::u16string CameraTextToUtf16(std::string_view szText, uint16_t wLanguageId) {
  // Only the bytes before the first NUL are converted; without a NUL the whole view is kept.
  szText = szText.substr(0, szText.find('\0'));
  if (IsValidUtf8(szText)) return Utf8ToUtf16(szText);
  return DecodeCodePage(szText, CodePageOfLanguage(wLanguageId));
}
