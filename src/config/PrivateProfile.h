#pragma once
// Reads and writes of settings with the private-profile semantics: buffer sizes cut the results,
// absent keys give the caller's default, integers are read by their leading digits.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "config/IniFile.h"

// Value of the key, or the default when the key is absent, cut to nSize - 1 bytes. A value enclosed
// in matching single or double quotes loses the quotes.
std::string GetPrivateProfileString(const CIniFile& ini, std::string_view szSection, std::string_view szKey,
                                    std::string_view szDefault, size_t nSize);
// The same as UTF-16, cut to nSize - 1 code units.
std::u16string GetPrivateProfileStringW(const CIniFile& ini, std::string_view szSection,
                                        std::string_view szKey, std::u16string_view szDefault, size_t nSize);

// Integer of the key's leading digits (optional sign, wrapping to 32 bits); the default when the key is
// absent or empty, 0 when the value does not start with a number. An unsigned value above 2^31 comes
// back with the same 32 bits.
int32_t GetPrivateProfileInt(const CIniFile& ini, std::string_view szSection, std::string_view szKey,
                             int32_t nDefault);
// The leading-digit conversion used for integer settings: spaces, optional sign, decimal digits.
int32_t ParseLeadingInt(std::string_view szText);

// Lines of a section as "key=value" (or the bare text of a line without "=") as far as they fit a
// buffer of nSize bytes holding each line with a NUL and a closing NUL; the last line that fits
// partly is cut.
std::vector<std::string> GetPrivateProfileSection(const CIniFile& ini, std::string_view szSection,
                                                  size_t nSize);

// Sets the key in the file, creating the file, section or key as needed and keeping the other lines.
bool WritePrivateProfileString(std::string_view szSection, std::string_view szKey, std::string_view szValue,
                               const std::filesystem::path& path);
