/*
 * A keyed member and an array element use the same calls: pass a null key for array elements and
 * for the top-level value. Every call returns the writer, so calls chain. int and uint32_t widen
 * to int64_t, so every uint32_t value prints exactly.
 */
#pragma once
// A small streaming JSON writer for the CLI's stable output.
#include <cstdint>
#include <string>
#include <vector>

class CJsonWriter {
 public:
  CJsonWriter& BeginObject(const char* key = nullptr);
  CJsonWriter& EndObject();
  CJsonWriter& BeginArray(const char* key = nullptr);
  CJsonWriter& EndArray();
  CJsonWriter& Value(const char* key, const std::string& value);
  CJsonWriter& Value(const char* key, const char* value) { return Value(key, std::string(value)); }
  CJsonWriter& Value(const char* key, bool value);
  CJsonWriter& Value(const char* key, int64_t value);
  CJsonWriter& Value(const char* key, int value) { return Value(key, static_cast<int64_t>(value)); }
  CJsonWriter& Value(const char* key, uint32_t value) { return Value(key, static_cast<int64_t>(value)); }
  const std::string& Text() const { return m_text; }

 private:
  void Key(const char* key);
  void Escaped(const std::string& text);
  std::string m_text;
  // The back entry belongs to the innermost open container. Its size times two is the current
  // indent.
  std::vector<bool> m_first;  // per open container: no member written yet
};
