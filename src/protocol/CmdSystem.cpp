/*
 * Reads the NTP answer and builds the set-name and password-change bodies.
 */
#include "protocol/CmdSystem.h"

#include <algorithm>

#include "protocol/Des.h"
#include "protocol/Utf8Width.h"

NtpInfo ReadNtpInfo(CPacket& body) {
  NtpInfo ntp;
  ntp.usTimeZone = body.ReadU16();
  ntp.usNtpEnable = body.ReadU16();
  body.ReadBytes(ntp.szNtpServer, sizeof ntp.szNtpServer);
  ntp.bDaylightSaving = body.ReadU8();
  ntp.dwUpdateInterval = body.ReadU32();
  ntp.dwCameraTime = body.ReadU32();
  ntp.dwCameraDate = body.ReadU32();
  // The last two fields are read only when the answer is long enough; otherwise they keep their
  // defaults.
  if (body.Remaining() >= 4) ntp.dwKeptD4 = body.ReadU32();
  if (body.Remaining() >= 1) ntp.byKeptE = body.ReadU8();
  return ntp;
}

CmdBody BuildSetNameBody(std::string_view szNameUtf8, bool bRecorder) {
  return WriteBody(CAMERA_NAME_BYTES + 1, [&](CPacket& p) {
    // Utf8Prefix gives the byte length of the longest whole-character prefix within the field, so
    // no UTF-8 sequence is split; WriteTextField then zero-pads to the width.
    WriteTextField(p, szNameUtf8.substr(0, Utf8Prefix(szNameUtf8, CAMERA_NAME_BYTES)), CAMERA_NAME_BYTES);
    p.WriteU8(bRecorder ? 1 : 0);
  });
}

CmdBody BuildPasswordChangeBody(std::span<const uint8_t, PASSWORD_BYTES> oldPassword,
                                std::span<const uint8_t, PASSWORD_BYTES> newPassword) {
  CmdBody body(2 * PASSWORD_BYTES);
  std::copy(oldPassword.begin(), oldPassword.end(), body.begin());
  std::copy(newPassword.begin(), newPassword.end(), body.begin() + PASSWORD_BYTES);
  const CDesKey key = DesSetKey(oldPassword.data());
  // Enciphers the body in place, one DES block at a time, under the key made from the old
  // password; the loop needs the body size to be a whole number of blocks.
  for (size_t i = 0; i < body.size(); i += DES_BLOCK_BYTES) DesEncryptBlock(key, &body[i], &body[i]);
  return body;
}
