#pragma once
// Wiping of secrets (passwords, keys) in memory, in a way the compiler may not drop as a dead store.
#include <cstddef>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

void SecureWipe(void* p, size_t n);
// Wipes the characters and leaves the text empty.
void SecureWipe(std::string& szText);

// Wipes the objects it is given when the scope ends, on every path out of it (returns and
// exceptions included). Texts, optional texts and plain records (byte arrays, protocol records).
class CWipeOnExit {
 public:
  template <typename... Secrets>
  explicit CWipeOnExit(Secrets&... secrets) {
    (Add(secrets), ...);
  }
  ~CWipeOnExit();
  CWipeOnExit(const CWipeOnExit&) = delete;
  CWipeOnExit& operator=(const CWipeOnExit&) = delete;

 private:
  void Add(std::string& szText) { m_texts.push_back(&szText); }
  void Add(std::optional<std::string>& szText) { m_optionalTexts.push_back(&szText); }
  template <typename Record>
  requires std::is_trivially_copyable_v<Record>
  void Add(Record& record) { m_blocks.emplace_back(&record, sizeof record); }

  std::vector<std::string*> m_texts;
  std::vector<std::optional<std::string>*> m_optionalTexts;
  std::vector<std::pair<void*, size_t>> m_blocks;
};
