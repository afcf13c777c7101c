#pragma once
// The user's default user-interface language on this platform, as a 16-bit language id.
#include <cstdint>
#include <string_view>

// Language id of a locale name such as "zh_TW.UTF-8" or "de_DE@euro": 0x804 for zh_CN, zh_SG and plain
// zh; 0x404 for zh_TW, zh_HK and zh_MO; the primary language id of a language with a language file
// (9 for en); 9 for anything else, "C" and "POSIX" included.
uint16_t LanguageIdOfLocale(std::string_view szLocale);
// From the first non-empty of LC_ALL, LC_MESSAGES and LANG; 9 when none is set.
uint16_t GetUserDefaultUILanguage();
