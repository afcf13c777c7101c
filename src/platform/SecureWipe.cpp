/*
 * Zeroes memory with explicit_bzero, and CWipeOnExit applies it at scope end to every text,
 * optional text and record registered with it.
 */
#include "platform/SecureWipe.h"

#include <string.h>

void SecureWipe(void* p, size_t n) {
  if (p != nullptr && n != 0) explicit_bzero(p, n);
}

void SecureWipe(std::string& szText) {
  SecureWipe(szText.data(), szText.size());
  szText.clear();
}

CWipeOnExit::~CWipeOnExit() {
  for (std::string* pText : m_texts) SecureWipe(*pText);
  for (std::optional<std::string>* pText : m_optionalTexts)
    if (pText->has_value()) SecureWipe(**pText);
  for (const auto& [p, n] : m_blocks) SecureWipe(p, n);
}
