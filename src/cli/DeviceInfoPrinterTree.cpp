/*
 * Builds the tree that the section builders fill. Every scalar method appends a keyed member to
 * this node and returns the node, so calls chain. Object and Array append a container and return
 * it, so members nest. Members live in a std::list, so a container reference a builder holds stays
 * usable while siblings are added after it. Camera texts are cut at their first NUL and turned
 * into UTF-8, and a secret is reduced to a set flag.
 */
#include "cli/DeviceInfoPrinterTree.h"

#include <cstdio>
#include <cstring>
#include <string_view>

#include "app/CameraTarget.h"
#include "net/IpText.h"
#include "platform/TextConv.h"

namespace {
constexpr uint16_t WESTERN_LANGUAGE_ID = 0x409;  // its code page reads texts that are not UTF-8
}

std::string CameraFieldText(const char* pField, size_t nWidth) {
  // strnlen stops at nWidth, so a field with no NUL is taken at its full width.
  const std::string_view text(pField, strnlen(pField, nWidth));
  if (IsValidUtf8(text)) return std::string(text);
  return Utf16ToUtf8(CameraTextToUtf16(text, WESTERN_LANGUAGE_ID));
}

InfoNode& InfoNode::Add(Kind enMemberKind, const char* pszName) {
  InfoNode& member = members.emplace_back();
  member.enKind = enMemberKind;
  // The key pointer is stored, not copied, so the name must outlive the tree; the builders here
  // pass literals or null.
  member.pszKey = pszName;
  return member;
}

InfoNode& InfoNode::Text(const char* pszName, std::string szValue) {
  Add(Kind::Text, pszName).szText = std::move(szValue);
  return *this;
}

InfoNode& InfoNode::Flag(const char* pszName, bool bValue) {
  Add(Kind::Flag, pszName).nValue = bValue ? 1 : 0;
  return *this;
}

InfoNode& InfoNode::Number(const char* pszName, int64_t nNumber) {
  Add(Kind::Number, pszName).nValue = nNumber;
  return *this;
}

InfoNode& InfoNode::Hex(const char* pszName, uint32_t dwValue) {
  char text[12];
  // Twelve bytes hold "0x", eight digits and the NUL: 26 gives "0x0000001A".
  std::snprintf(text, sizeof text, "0x%08X", dwValue);
  return Text(pszName, text);
}

InfoNode& InfoNode::Address(const char* pszName, uint32_t ulIp) { return Text(pszName, DottedIp(ulIp)); }

InfoNode& InfoNode::Secret(const char* pszName, const void* pBytes, size_t nBytes) {
  const auto* p = static_cast<const uint8_t*>(pBytes);
  bool bSet = false;
  // The scan stops at the first non-zero byte; an all-zero or empty buffer gives false.
  for (size_t i = 0; i < nBytes && !bSet; ++i) bSet = p[i] != 0;
  Object(pszName).Flag("set", bSet);
  return *this;
}

InfoNode& InfoNode::Field(const char* pszName, const char* pField, size_t nWidth) {
  return Text(pszName, CameraFieldText(pField, nWidth));
}

InfoNode& InfoNode::Object(const char* pszName) { return Add(Kind::Object, pszName); }

InfoNode& InfoNode::Array(const char* pszName) { return Add(Kind::Array, pszName); }
