#pragma once
// System-page commands with codes of their own: clock settings (NTP), camera name, password
// change. The time format, time display, clock and reboot travel as viewer commands (CmdViewer.h).
#include <cstdint>
#include <span>
#include <string_view>

#include "protocol/CmdBody.h"
#include "protocol/FieldWidths.h"
#include "protocol/OnlineRecords.h"

constexpr uint8_t CMD_GET_NTP = 0x1C;
constexpr uint8_t CMD_SET_NAME = 0x0E;
constexpr uint8_t CMD_CHANGE_PASSWORD = 0x06;
constexpr uint8_t CMD_ANSWER_A9_REPLY = 0x31;

// 0x9C.
NtpInfo ReadNtpInfo(CPacket& body);

// 0x0E: the name's first 32 characters that fit in 32 bytes of UTF-8, zero-padded, and the
// recorder flag.
CmdBody BuildSetNameBody(std::string_view szNameUtf8, bool bRecorder);

// 0x06: old password field and new password field (16 bytes each, zero-padded), enciphered with
// DES-ECB under the first 8 bytes of the old password.
CmdBody BuildPasswordChangeBody(std::span<const uint8_t, PASSWORD_BYTES> oldPassword,
                                std::span<const uint8_t, PASSWORD_BYTES> newPassword);
