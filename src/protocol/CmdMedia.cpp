/*
 * Builds the media request bodies (stream start and stop, audio blocks) and reads the start-video
 * and version answers; the start body's port comes from MediaPortFor by stream kind.
 */
#include "protocol/CmdMedia.h"

namespace {
constexpr uint8_t AUDIO_MARK = 0x81;
constexpr uint32_t STATUS_SHORT_ANSWER = 2;
constexpr size_t START_VIDEO_STATUS_END = 8;  // the status word ends at body offset 8
}  // namespace

// Kind 1 with bSecond gives 8107; kind 0 and every unknown kind give 8103 whatever bSecond is.
uint16_t MediaPortFor(uint32_t dwStreamKind, bool bSecond) {
  switch (dwStreamKind) {
    case 1:
      return bSecond ? 8107 : 8106;
    case 2:
      return bSecond ? 8111 : 8110;
    default:
      return 8103;
  }
}

CmdBody BuildStartVideoBody(std::span<const uint8_t, PROOF_BYTES> proof, uint32_t dwMediaIp,
                            uint32_t dwStreamKind, bool bSecond) {
  // 16 proof bytes, 4 address, 2 port, 1 zero and 1 kind fill the 24 bytes exactly; the kind is
  // cut to its low byte.
  return WriteBody(24, [&](CPacket& p) {
    p.WriteBytes(proof.data(), proof.size());
    p.WriteU32(dwMediaIp);
    p.WriteU16(MediaPortFor(dwStreamKind, bSecond));
    p.WriteU8(0);
    p.WriteU8(static_cast<uint8_t>(dwStreamKind));
  });
}

CmdBody BuildStopVideoBody(std::span<const uint8_t, PROOF_BYTES> proof) {
  return CmdBody(proof.begin(), proof.end());
}

CmdBody BuildAudioBody(uint16_t usSequence, uint32_t dwDVIPID, std::span<const uint8_t> data) {
  // Exactly 480 bytes are still sent; 481 give an empty body.
  if (data.size() > AUDIO_MAX_BYTES) return {};
  return WriteBody(8 + data.size(), [&](CPacket& p) {
    p.WriteU8(AUDIO_MARK);
    p.WriteU8(0);
    p.WriteU16(usSequence);
    p.WriteRaw32(dwDVIPID);
    p.WriteBytes(data.data(), data.size());
  });
}

StartVideoAnswer ReadStartVideoAnswer(CPacket& body) {
  StartVideoAnswer answer;
  answer.dwFirstWord = body.ReadRaw32();
  // With fewer than 4 bytes left after the first word, dwStatus stays at the short-answer value 2.
  answer.dwStatus = body.Remaining() >= 4 ? body.ReadU32() : STATUS_SHORT_ANSWER;
  // The flag is read only when the status word was read, which leaves the position at 8, and a
  // byte follows it; a 9-byte body yields bit 0 of byte 8.
  if (body.Length() > START_VIDEO_STATUS_END && body.Position() == START_VIDEO_STATUS_END)
    answer.byFlag = body.ReadU8() & 1;
  return answer;
}

VersionReport ReadVersionReport(CPacket& body) {
  VersionReport report;
  body.ReadBytes(report.szFirstField, sizeof report.szFirstField);
  body.ReadBytes(report.szVersion, sizeof report.szVersion);
  return report;
}
