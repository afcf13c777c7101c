#pragma once
// The current language's text of an id as a Qt string.
#include <QString>

#include "lang/LanguageTable.h"

inline QString UiText(uint32_t dwTextId) {
  const std::u16string& szText = GetText(dwTextId);
  return QString::fromUtf16(szText.data(), qsizetype(szText.size()));
}

inline QString UiText(const std::u16string& szText) {
  return QString::fromUtf16(szText.data(), qsizetype(szText.size()));
}
