#pragma once
// E-mail and DO (with SMS) alarm settings: request bodies and answer readers.
#include <cstdint>
#include <string>

#include "protocol/CmdBody.h"
#include "protocol/OnlineRecords.h"

constexpr uint8_t CMD_GET_MAIL_INFO = 0x19;
constexpr uint8_t CMD_SET_MAIL_INFO = 0x18;
constexpr uint8_t CMD_GET_DO_INFO = 0x1B;
constexpr uint8_t CMD_SET_DO_INFO = 0x1A;

// Settings of the client for the e-mail answer: a sender equal (ignoring case) to the built-in
// sender name is shown as the default sender address. The defaults live here only.
struct MailSenderDefaults {
  std::string szBuiltInSenderName = "ipcam";
  std::string szDefaultSenderAddress = "ipcam@localhost";
};

// 0x99. Recipients beyond five are not read.
MailInfo ReadMailInfo(CPacket& body, const MailSenderDefaults& defaults);
// 0x18: the same fields; the flags byte is rebuilt from the enable value and the four areas.
CmdBody BuildMailInfoBody(const MailInfo& mail);

// 0x9B: DO byte and SMS byte.
DoInfo ReadDoInfo(CPacket& body);
// 0x1A.
CmdBody BuildDoInfoBody(const DoInfo& info);
