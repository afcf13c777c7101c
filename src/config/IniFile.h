#pragma once
// An INI document in UTF-8: "[section]" headers, "key=value" lines and ";" comments. Section and key
// names compare case-insensitively (ASCII); the first of duplicate sections or keys wins. Writing
// changes only the line concerned and keeps every other line, comments included, as it was.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CIniFile {
 public:
  // One entry of a section: a "key=value" line, or a line without "=" (bHasValue false).
  struct Entry {
    std::string szKey;
    std::string szValue;
    bool bHasValue = false;
  };

  // Reads the file; a file that cannot be read gives an empty document whose IsLoaded() is false.
  static CIniFile Load(const std::filesystem::path& path);
  // The document of a file's whole text.
  static CIniFile Parse(std::string_view text);
  bool IsLoaded() const { return m_bLoaded; }

  // Value of the key with the spaces around it removed; nullopt when section or key is absent.
  std::optional<std::string> GetValue(std::string_view szSection, std::string_view szKey) const;
  // Entries of the section in file order, without blank lines and comments.
  std::vector<Entry> GetSection(std::string_view szSection) const;

  // Replaces the key's value, or adds the key at the end of its section, or adds the section.
  void SetValue(std::string_view szSection, std::string_view szKey, std::string_view szValue);
  // Writes the document through a temporary file beside it.
  bool Save(const std::filesystem::path& path) const;

 private:
  struct LineRange {
    size_t nBegin;  // first line after the header
    size_t nEnd;    // next header or end of the document
  };
  std::optional<LineRange> FindSection(std::string_view szSection) const;
  std::optional<size_t> FindKeyLine(const LineRange& range, std::string_view szKey) const;

  std::vector<std::string> m_lines;  // without line ends
  std::string m_szLineEnd = "\n";
  bool m_bByteOrderMark = false;
  bool m_bLoaded = false;
};
