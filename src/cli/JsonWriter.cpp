/*
 * Builds indented JSON text in m_text as calls arrive. Each Begin pushes a "no member yet" flag.
 * Key writes the comma, the newline and two spaces of indent per open container before every
 * member. Each End pops its flag and puts the closing bracket on its own line only when the
 * container had members. Begin and End calls must pair, and Text() is valid JSON only once every
 * container is closed.
 */
#include "cli/JsonWriter.h"

#include <cstdio>

// With no container open, nothing is written before the value. Example: the second member of a
// top-level object gets ",\n  " in front of it. A null key writes no name, which is how array
// elements are written.
void CJsonWriter::Key(const char* key) {
  if (!m_first.empty()) {
    if (!m_first.back()) m_text += ',';
    m_first.back() = false;
    m_text += '\n';
    m_text.append(2 * m_first.size(), ' ');
  }
  if (key) {
    Escaped(key);
    m_text += ": ";
  }
}

void CJsonWriter::Escaped(const std::string& text) {
  m_text += '"';
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        m_text += "\\\"";
        break;
      case '\\':
        m_text += "\\\\";
        break;
      case '\n':
        m_text += "\\n";
        break;
      case '\r':
        m_text += "\\r";
        break;
      case '\t':
        m_text += "\\t";
        break;
      default:
        if (c < 0x20) {
          char buf[8];
          std::snprintf(buf, sizeof buf, "\\u%04x", c);
          m_text += buf;
        } else {
          m_text += static_cast<char>(c);
        }
    }
  }
  m_text += '"';
}

CJsonWriter& CJsonWriter::BeginObject(const char* key) {
  Key(key);
  m_text += '{';
  m_first.push_back(true);
  return *this;
}

CJsonWriter& CJsonWriter::EndObject() {
  // An empty container closes on the same line, giving {} or [].
  bool empty = m_first.back();
  m_first.pop_back();
  if (!empty) {
    m_text += '\n';
    m_text.append(2 * m_first.size(), ' ');
  }
  m_text += '}';
  return *this;
}

CJsonWriter& CJsonWriter::BeginArray(const char* key) {
  Key(key);
  m_text += '[';
  m_first.push_back(true);
  return *this;
}

CJsonWriter& CJsonWriter::EndArray() {
  bool empty = m_first.back();
  m_first.pop_back();
  if (!empty) {
    m_text += '\n';
    m_text.append(2 * m_first.size(), ' ');
  }
  m_text += ']';
  return *this;
}

CJsonWriter& CJsonWriter::Value(const char* key, const std::string& value) {
  Key(key);
  Escaped(value);
  return *this;
}

CJsonWriter& CJsonWriter::Value(const char* key, bool value) {
  Key(key);
  m_text += value ? "true" : "false";
  return *this;
}

CJsonWriter& CJsonWriter::Value(const char* key, int64_t value) {
  Key(key);
  m_text += std::to_string(value);
  return *this;
}
