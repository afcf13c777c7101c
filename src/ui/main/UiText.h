#pragma once
// Language texts as Qt strings.
#include <QString>

#include "lang/LanguageTable.h"
#include "lang/TextFormat.h"

inline QString UiText(uint32_t dwTextId) { return QString::fromStdU16String(GetText(dwTextId)); }
