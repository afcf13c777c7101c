/*
 * Converts e-mail alarm settings and DO/SMS area settings between the camera's answer bodies and
 * MailInfo/DoInfo records, and builds the set-request bodies in the same field order. Area flags
 * travel as one byte per group: bits 0 to 2 for areas 1 to 3 and bit 3 for DI. When written, the
 * e-mail flags byte also carries the enable flag in bit 4.
 */
#include "protocol/CmdMail.h"

#include <algorithm>
#include <cctype>

namespace {
bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
  // Case-folds through unsigned char, because std::tolower on a negative char value is undefined.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

uint8_t PackAreas(uint8_t b1, uint8_t b2, uint8_t b3, uint8_t bDI) {
  // Any nonzero input counts as set: areas 1 and 3 plus DI give 1|4|8 = 0x0D.
  return static_cast<uint8_t>((b1 != 0) | (b2 != 0) << 1 | (b3 != 0) << 2 | (bDI != 0) << 3);
}

template <size_t N>
void CopyText(char (&field)[N], const std::string& text) {
  // The field is cleared first so a shorter text leaves no old bytes; a text of N or more bytes
  // fills the field with no terminating NUL.
  std::fill(field, field + N, '\0');
  std::copy_n(text.begin(), std::min(text.size(), N), field);
}
}  // namespace

MailInfo ReadMailInfo(CPacket& body, const MailSenderDefaults& defaults) {
  MailInfo m;
  body.ReadBytes(m.szServer, sizeof m.szServer);
  body.ReadBytes(m.szAccount, sizeof m.szAccount);
  m.bAuthentication = body.ReadU8();
  body.ReadBytes(m.szSender, sizeof m.szSender);
  body.ReadBytes(m.szPassword, sizeof m.szPassword);
  const uint8_t byFlags = body.ReadU8();
  body.ReadBytes(m.szSubject, sizeof m.szSubject);
  body.ReadBytes(m.szKept64, sizeof m.szKept64);
  body.ReadBytes(m.szBody, sizeof m.szBody);
  const uint8_t byCount = body.ReadU8();
  // The count is clamped before the loop: a count of 9 reads five recipient fields, leaves the
  // rest of the body unread and stores 5.
  m.byRecipientCount = static_cast<uint8_t>(std::min<size_t>(byCount, MAIL_MAX_RECIPIENTS));
  for (size_t i = 0; i < m.byRecipientCount; ++i) body.ReadBytes(m.szRecipients[i], sizeof m.szRecipients[i]);

  // bEnable takes the whole flags byte, so any set bit, area bits included, reads as nonzero; 0x03
  // gives bEnable 3 with areas 1 and 2 set.
  m.bEnable = byFlags;
  m.bArea1 = byFlags & 1;
  m.bArea2 = (byFlags >> 1) & 1;
  m.bArea3 = (byFlags >> 2) & 1;
  m.bAreaDI = (byFlags >> 3) & 1;
  // On a case-insensitive match with the built-in name, the sender field is overwritten with the
  // default address, cut to the field width.
  if (EqualsIgnoringCase(FieldText(m.szSender), defaults.szBuiltInSenderName))
    CopyText(m.szSender, defaults.szDefaultSenderAddress);
  return m;
}

CmdBody BuildMailInfoBody(const MailInfo& m) {
  // Clamped as in the reader, so the count byte written always equals the number of recipient
  // fields that follow.
  const size_t nCount = std::min<size_t>(m.byRecipientCount, MAIL_MAX_RECIPIENTS);
  return WriteBody(sizeof m, [&](CPacket& p) {
    p.WriteBytes(m.szServer, sizeof m.szServer);
    p.WriteBytes(m.szAccount, sizeof m.szAccount);
    p.WriteU8(m.bAuthentication);
    p.WriteBytes(m.szSender, sizeof m.szSender);
    p.WriteBytes(m.szPassword, sizeof m.szPassword);
    p.WriteU8(
        static_cast<uint8_t>((m.bEnable != 0) << 4 | PackAreas(m.bArea1, m.bArea2, m.bArea3, m.bAreaDI)));
    p.WriteBytes(m.szSubject, sizeof m.szSubject);
    p.WriteBytes(m.szKept64, sizeof m.szKept64);
    p.WriteBytes(m.szBody, sizeof m.szBody);
    p.WriteU8(static_cast<uint8_t>(nCount));
    for (size_t i = 0; i < nCount; ++i) p.WriteBytes(m.szRecipients[i], sizeof m.szRecipients[i]);
  });
}

DoInfo ReadDoInfo(CPacket& body) {
  DoInfo info;
  const uint8_t byDo = body.ReadU8();
  const uint8_t bySms = body.ReadU8();
  uint8_t* fields[] = {&info.bDoArea1,  &info.bDoArea2,  &info.bDoArea3,  &info.bDoDI,
                       &info.bSmsArea1, &info.bSmsArea2, &info.bSmsArea3, &info.bSmsDI};
  // Bit i of each byte feeds the i-th area field, DO bits the first four pointers and SMS bits the
  // last four; bits 4 to 7 are ignored.
  for (unsigned i = 0; i < 4; ++i) {
    *fields[i] = (byDo >> i) & 1;
    *fields[4 + i] = (bySms >> i) & 1;
  }
  return info;
}

CmdBody BuildDoInfoBody(const DoInfo& d) {
  // Two bytes, DO then SMS, in the order ReadDoInfo reads them.
  return {PackAreas(d.bDoArea1, d.bDoArea2, d.bDoArea3, d.bDoDI),
          PackAreas(d.bSmsArea1, d.bSmsArea2, d.bSmsArea3, d.bSmsDI)};
}
