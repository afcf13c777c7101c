#pragma once
#include <exception>
#include <string>

// The program's error class: carries a text for the user.
class CExceptionBase : public std::exception {
 public:
  explicit CExceptionBase(std::u16string szMessage) : m_szMessage(std::move(szMessage)) {}
  const std::u16string& Message() const { return m_szMessage; }
  const char* what() const noexcept override { return "CExceptionBase"; }

 private:
  std::u16string m_szMessage;
};

// Thrown by AssertReport after the report is written; carries no text.
class CMyExceptionExit : public std::exception {};
