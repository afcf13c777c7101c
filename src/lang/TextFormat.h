#pragma once
// Fills the printf-style fields of a language text. The texts come from table files, so the fields are
// not trusted: each "%d", "%u" or "%s" takes the next argument whatever its type, "%%" gives "%", and a
// field without an argument, or any other field, stays as written.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <variant>

#include "lang/LanguageTable.h"

using TextArg = std::variant<int64_t, std::u16string_view>;

std::u16string FormatTextArgs(std::u16string_view szFormat, std::initializer_list<TextArg> args);

// The text of an id with its fields filled, e.g. FormatText(IDS_UDP_PORT_BIND_ERROR, 8101).
template <typename... Args>
std::u16string FormatText(uint32_t dwTextId, const Args&... args) {
  [[maybe_unused]] const auto toArg = [](const auto& value) -> TextArg {
    if constexpr (std::is_integral_v<std::decay_t<decltype(value)>>) {
      return static_cast<int64_t>(value);
    } else {
      return std::u16string_view(value);
    }
  };
  return FormatTextArgs(GetText(dwTextId), {toArg(args)...});
}
