#pragma once
// Language texts and wide texts as Qt strings.
#include <QString>
#include <cstdint>
#include <string>

#include "lang/LanguageTable.h"

inline QString ToQString(const std::u16string& szText) { return QString::fromStdU16String(szText); }
inline std::u16string ToWide(const QString& szText) { return szText.toStdU16String(); }
// The text of an id in the current language (English, else empty, when missing).
inline QString UiText(uint32_t dwTextId) { return ToQString(GetText(dwTextId)); }
