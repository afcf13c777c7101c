/*
 * Builds the private-profile calls on CIniFile: each read looks up the trimmed value, removes
 * matching quotes, then cuts the text as a C buffer of the caller's size with its NUL would hold
 * it. WritePrivateProfileString loads, edits and saves the whole file on each call.
 */
#include "config/PrivateProfile.h"

#include <system_error>

#include "platform/TextConv.h"

namespace {
std::string_view Unquote(std::string_view szValue) {
  // At least two characters are needed, so a lone quote stays; "'abc'" gives abc, while "\"abc'"
  // is kept as it is.
  if (szValue.size() >= 2 && (szValue.front() == '"' || szValue.front() == '\'') &&
      szValue.back() == szValue.front()) {
    return szValue.substr(1, szValue.size() - 2);
  }
  return szValue;
}

template <typename String>
String CutToBuffer(String sz, size_t nSize) {
  // A zero-size buffer holds not even the NUL, so the result is empty.
  if (nSize == 0) return {};
  if (sz.size() > nSize - 1) sz.resize(nSize - 1);
  return sz;
}
}  // namespace

std::string GetPrivateProfileString(const CIniFile& ini, std::string_view szSection, std::string_view szKey,
                                    std::string_view szDefault, size_t nSize) {
  const auto value = ini.GetValue(szSection, szKey);
  // The default is cut to the buffer too, but never unquoted.
  return CutToBuffer(std::string(value ? Unquote(*value) : szDefault), nSize);
}

std::u16string GetPrivateProfileStringW(const CIniFile& ini, std::string_view szSection,
                                        std::string_view szKey, std::u16string_view szDefault, size_t nSize) {
  const auto value = ini.GetValue(szSection, szKey);
  return CutToBuffer(value ? Utf8ToUtf16(Unquote(*value)) : std::u16string(szDefault), nSize);
}

int32_t ParseLeadingInt(std::string_view szText) {
  size_t nPos = 0;
  while (nPos < szText.size() && (szText[nPos] == ' ' || szText[nPos] == '\t')) ++nPos;
  bool bNegative = false;
  if (nPos < szText.size() && (szText[nPos] == '-' || szText[nPos] == '+')) {
    bNegative = szText[nPos] == '-';
    ++nPos;
  }
  uint32_t dwValue = 0;
  for (; nPos < szText.size() && szText[nPos] >= '0' && szText[nPos] <= '9'; ++nPos) {
    // Unsigned arithmetic wraps instead of overflowing: "4294967297" gives 1.
    dwValue = dwValue * 10 + static_cast<uint32_t>(szText[nPos] - '0');
  }
  // Negating in unsigned and then casting gives "-5" → 0xFFFFFFFB → -5.
  if (bNegative) dwValue = 0u - dwValue;
  return static_cast<int32_t>(dwValue);
}

int32_t GetPrivateProfileInt(const CIniFile& ini, std::string_view szSection, std::string_view szKey,
                             int32_t nDefault) {
  const auto value = ini.GetValue(szSection, szKey);
  // Only an absent or empty value gives the default; "abc" gives 0.
  if (!value || value->empty()) return nDefault;
  return ParseLeadingInt(Unquote(*value));
}

std::vector<std::string> GetPrivateProfileSection(const CIniFile& ini, std::string_view szSection,
                                                  size_t nSize) {
  std::vector<std::string> lines;
  // Fewer than 2 bytes cannot hold a character and the closing NUL.
  if (nSize < 2) return lines;
  size_t nLeft = nSize - 1;  // the closing NUL
  for (const CIniFile::Entry& entry : ini.GetSection(szSection)) {
    if (nLeft < 2) break;  // no room for a character and its NUL
    std::string szLine = entry.bHasValue ? entry.szKey + "=" + entry.szValue : entry.szKey;
    // With nSize 10, nLeft starts at 9; "a=1" leaves 5, "bb=22" is cut to "bb=2" and leaves 0, and
    // the loop stops.
    if (szLine.size() > nLeft - 1) szLine.resize(nLeft - 1);
    nLeft -= szLine.size() + 1;
    lines.push_back(std::move(szLine));
  }
  return lines;
}

bool WritePrivateProfileString(std::string_view szSection, std::string_view szKey, std::string_view szValue,
                               const std::filesystem::path& path) {
  CIniFile ini = CIniFile::Load(path);
  std::error_code ec;
  // An absent file is created from an empty document; an existing but unreadable one is refused.
  if (!ini.IsLoaded() && std::filesystem::exists(path, ec)) return false;  // never replace an unreadable file
  ini.SetValue(szSection, szKey, szValue);
  return ini.Save(path);
}
