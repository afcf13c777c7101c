/*
 * Holds an INI text as a vector of its lines without line ends, and answers every lookup by
 * rescanning those lines, so a document is written back unchanged except for lines that SetValue
 * edits or adds. Parse records whether the text began with a byte order mark and whether it used
 * CRLF, and Save writes both back. FindSection gives the line span from a header to the next
 * header, and FindKeyLine, GetValue, GetSection and SetValue all work inside that span. Save
 * writes a ".tmp" file beside the target and renames it over the target.
 */
#include "config/IniFile.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace {
// The UTF-8 byte order mark; Parse removes it before splitting lines, and Save writes it again
// when the loaded text had it.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view Trim(std::string_view sz) {
  // Strips spaces, tabs and carriage returns at both ends, so " a=1\r" gives "a=1" and an
  // all-blank line gives an empty view.
  const size_t nBegin = sz.find_first_not_of(" \t\r");
  if (nBegin == std::string_view::npos) return {};
  return sz.substr(nBegin, sz.find_last_not_of(" \t\r") - nBegin + 1);
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    // Only ASCII A-Z are folded, so bytes of multibyte UTF-8 letters must match exactly.
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// Name of a "[name]" header line, nullopt for any other line.
std::optional<std::string_view> HeaderName(std::string_view szLine) {
  szLine = Trim(szLine);
  if (szLine.empty() || szLine.front() != '[') return std::nullopt;
  // A line such as "[Net" with no ']' is not a header and stays part of the section above it; text
  // after ']' is ignored, so "[A] x" names "A".
  const size_t nClose = szLine.find(']');
  if (nClose == std::string_view::npos) return std::nullopt;
  return Trim(szLine.substr(1, nClose - 1));
}

// Entry of a line inside a section; nullopt for blank lines and comments.
std::optional<CIniFile::Entry> ParseEntry(std::string_view szLine) {
  szLine = Trim(szLine);
  // A ';' counts as a comment only as the first character after trimming.
  if (szLine.empty() || szLine.front() == ';') return std::nullopt;
  const size_t nEquals = szLine.find('=');
  // A line without '=' is kept as a key with no value so GetSection reports it, but FindKeyLine
  // skips it.
  if (nEquals == std::string_view::npos) return CIniFile::Entry{std::string(szLine), {}, false};
  // The split is at the first '=', so "a = b=c" gives key "a" and value "b=c".
  return CIniFile::Entry{std::string(Trim(szLine.substr(0, nEquals))),
                         std::string(Trim(szLine.substr(nEquals + 1))), true};
}
}  // namespace

CIniFile CIniFile::Load(const std::filesystem::path& path) {
  std::ifstream file(path, std::ios::binary);
  // A file that cannot be opened gives a default document with m_bLoaded false, which
  // WritePrivateProfileString relies on.
  if (!file) return {};
  std::string szText((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // Reaching the end sets eof and fail on the stream, which is normal; only bad() marks a read
  // error.
  if (file.bad()) return {};
  return Parse(szText);
}

CIniFile CIniFile::Parse(std::string_view text) {
  CIniFile ini;
  // Marked loaded even for empty text, which tells an empty file from an unreadable one.
  ini.m_bLoaded = true;
  if (text.starts_with(kByteOrderMark)) {
    ini.m_bByteOrderMark = true;
    text.remove_prefix(kByteOrderMark.size());
  }
  // One CRLF anywhere makes every line end in CRLF on save.
  if (text.find("\r\n") != std::string_view::npos) ini.m_szLineEnd = "\r\n";
  while (!text.empty()) {
    // A final line without a newline is still taken, and a trailing newline adds no empty line:
    // "a\nb\n" gives ["a", "b"].
    const size_t nEnd = text.find('\n');
    std::string_view line = text.substr(0, nEnd);
    if (line.ends_with('\r')) line.remove_suffix(1);
    ini.m_lines.emplace_back(line);
    text.remove_prefix(nEnd == std::string_view::npos ? text.size() : nEnd + 1);
  }
  return ini;
}

std::optional<CIniFile::LineRange> CIniFile::FindSection(std::string_view szSection) const {
  for (size_t i = 0; i < m_lines.size(); ++i) {
    const auto name = HeaderName(m_lines[i]);
    if (!name || !EqualsNoCase(*name, szSection)) continue;
    // The first matching header wins; its span ends at the next header line or at the end of the
    // document.
    size_t nEnd = i + 1;
    while (nEnd < m_lines.size() && !HeaderName(m_lines[nEnd])) ++nEnd;
    return LineRange{i + 1, nEnd};
  }
  return std::nullopt;
}

std::optional<size_t> CIniFile::FindKeyLine(const LineRange& range, std::string_view szKey) const {
  for (size_t i = range.nBegin; i < range.nEnd; ++i) {
    const auto entry = ParseEntry(m_lines[i]);
    // Returns the first matching key in the span, so later duplicates are never read or written.
    if (entry && entry->bHasValue && EqualsNoCase(entry->szKey, szKey)) return i;
  }
  return std::nullopt;
}

std::optional<std::string> CIniFile::GetValue(std::string_view szSection, std::string_view szKey) const {
  const auto range = FindSection(szSection);
  if (!range) return std::nullopt;
  const auto nLine = FindKeyLine(*range, szKey);
  if (!nLine) return std::nullopt;
  // FindKeyLine only returns lines that parse as an entry with a value, so this ParseEntry always
  // yields one.
  return ParseEntry(m_lines[*nLine])->szValue;
}

std::vector<CIniFile::Entry> CIniFile::GetSection(std::string_view szSection) const {
  std::vector<Entry> entries;
  const auto range = FindSection(szSection);
  if (!range) return entries;
  for (size_t i = range->nBegin; i < range->nEnd; ++i) {
    if (auto entry = ParseEntry(m_lines[i])) entries.push_back(std::move(*entry));
  }
  return entries;
}

void CIniFile::SetValue(std::string_view szSection, std::string_view szKey, std::string_view szValue) {
  std::string szLine = std::string(szKey) + "=" + std::string(szValue);
  const auto range = FindSection(szSection);
  if (!range) {
    // A new section is set off by a blank line unless the document is empty or already ends in a
    // blank line.
    if (!m_lines.empty() && !Trim(m_lines.back()).empty()) m_lines.emplace_back();
    m_lines.push_back("[" + std::string(szSection) + "]");
    m_lines.push_back(std::move(szLine));
    return;
  }
  if (const auto nLine = FindKeyLine(*range, szKey)) {
    // Keep the key as the file spells it.
    m_lines[*nLine] = ParseEntry(m_lines[*nLine])->szKey + "=" + std::string(szValue);
    return;
  }
  // The new key goes after the last non-blank line of the section, so blank lines before the next
  // header stay below it: for ["a=1", "", "[B]"] it lands between "a=1" and "".
  size_t nInsert = range->nEnd;
  while (nInsert > range->nBegin && Trim(m_lines[nInsert - 1]).empty()) --nInsert;
  m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(nInsert), std::move(szLine));
}

bool CIniFile::Save(const std::filesystem::path& path) const {
  std::filesystem::path temporary = path;
  temporary += ".tmp";
  {
    // The inner scope closes the stream before the rename.
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    if (!file) return false;
    if (m_bByteOrderMark) file << kByteOrderMark;
    for (const std::string& szLine : m_lines) file << szLine << m_szLineEnd;
    if (!file.flush()) return false;
  }
  std::error_code ec;
  // The rename replaces the target in one step, so the target holds either the old text or the
  // whole new text.
  std::filesystem::rename(temporary, path, ec);
  if (!ec) return true;
  // When the rename fails, the temporary is removed and the target is left as it was.
  std::filesystem::remove(temporary, ec);
  return false;
}
