// Per-channel settings commands, which a recorder's children answer for themselves: media start
// and stop, SD and NAS recording, SD card, e-mail, DO, frame range and the snapshot account.
// Answer codes as in docs/protocol/online.md; sets without an answer of their own are not answered.
#include <algorithm>

#include "ScenarioValues.h"
#include "SimLog.h"
#include "SimSettings.h"

namespace camsim {
namespace {

constexpr size_t kProofBytes = 16;
constexpr size_t kMailRecipientBytes = 64;
constexpr uint32_t kResultOk = 0;
constexpr uint32_t kResultNoCard = 1;
constexpr uint8_t kTalkMarker = 0x81;
constexpr uint32_t kVideoStarted = 0;
constexpr uint32_t kWrongProof = 3;

std::optional<SimAnswer> Block(uint8_t byAnswerCode, const std::vector<uint8_t>& block) {
  CWireWriter w;
  w.WriteBytes(block);
  return MakeAnswer(byAnswerCode, w);
}

// Proof, then exactly the bytes of the settings block.
void ReadSettingsBlock(CWireReader& body, std::vector<uint8_t>& block) {
  body.ReadBytes(kProofBytes);
  auto fields = body.ReadBytes(block.size());
  std::copy(fields.begin(), fields.end(), block.begin());
}

void WriteMail(CWireWriter& w, const MailSettings& m) {
  w.WriteFixedText(m.szServer, 64);
  w.WriteFixedText(m.szAccount, 64);
  w.WriteU8(m.byAuthentication);
  w.WriteFixedText(m.szSender, 64);
  w.WriteFixedText(m.szPassword, 64);
  w.WriteU8(m.byFlags);
  w.WriteFixedText(m.szSubject, 128);
  w.WriteFixedText(m.szKept, 64);
  w.WriteFixedText(m.szBody, 256);
  w.WriteU8(static_cast<uint8_t>(m.recipients.size()));
  for (const std::string& recipient : m.recipients) w.WriteFixedText(recipient, kMailRecipientBytes);
}

MailSettings ReadMail(CWireReader& body) {
  MailSettings m;
  m.szServer = ReadTextField(body, 64);
  m.szAccount = ReadTextField(body, 64);
  m.byAuthentication = body.ReadU8();
  m.szSender = ReadTextField(body, 64);
  m.szPassword = ReadTextField(body, 64);
  m.byFlags = body.ReadU8();
  m.szSubject = ReadTextField(body, 128);
  m.szKept = ReadTextField(body, 64);
  m.szBody = ReadTextField(body, 256);
  uint8_t nRecipients = body.ReadU8();
  for (uint8_t i = 0; i < nRecipients; ++i) m.recipients.push_back(ReadTextField(body, kMailRecipientBytes));
  return m;
}

}  // namespace

// Proof, media address, media port, 0, stream kind. Answered with status 0 and the stream starts
// (see SimMedia.h); a wrong proof is answered with status 3 and nothing starts.
std::optional<SimAnswer> AnswerStartVideo(CSimTarget& target, CWireReader& body) {
  const bool bProofAccepted = target.AcceptsProof(body.ReadBytes(kProofBytes));
  uint32_t dwAddress = body.ReadU32();
  uint16_t usPort = body.ReadU16();
  body.ReadU8();
  uint8_t byKind = body.ReadU8();
  if (bProofAccepted) {
    LogVerbose("%s: start video kind %u to %s:%u", target.Label(), byKind, FormatAddress(dwAddress).c_str(),
               usPort);
    target.Media().StartVideo(target.Id(), dwAddress, usPort, byKind, SteadyNow_ms());
  } else {
    target.Media().CountWrongProof();
    LogVerbose("%s: start video kind %u refused: wrong proof", target.Label(), byKind);
  }
  CWireWriter w;
  w.WriteBytes(target.Id());                                 // first word, kept raw by the client
  w.WriteU32(bProofAccepted ? kVideoStarted : kWrongProof);  // status
  w.WriteU8(0);                                              // flag
  return MakeAnswer(0xC1, w);
}

// A stop with a wrong proof is ignored.
std::optional<SimAnswer> TakeStopVideo(CSimTarget& target, CWireReader& body) {
  if (!target.AcceptsProof(body.ReadBytes(kProofBytes))) {
    target.Media().CountWrongProof();
    LogVerbose("%s: stop video refused: wrong proof", target.Label());
    return std::nullopt;
  }
  LogVerbose("%s: stop video", target.Label());
  target.Media().StopVideo(target.Id());
  return std::nullopt;
}

// Talk: 0x81, 0, sequence (u16), the camera id's own bytes, then the codec bytes.
std::optional<SimAnswer> TakeAudioData(CSimTarget& target, CWireReader& body) {
  uint8_t byMarker = body.ReadU8();
  body.ReadU8();
  uint16_t usSequence = body.ReadU16();
  auto id = body.ReadBytes(4);
  auto data = body.ReadBytes(body.Remaining());
  if (byMarker != kTalkMarker || !std::equal(id.begin(), id.end(), target.Id().begin())) {
    LogVerbose("%s: talk packet %u with marker 0x%02X and id %02X%02X%02X%02X ignored", target.Label(),
               usSequence, byMarker, id[0], id[1], id[2], id[3]);
    return std::nullopt;
  }
  LogVerbose("%s: talk packet %u with %zu bytes", target.Label(), usSequence, data.size());
  target.Media().TakeTalk(data);
  return std::nullopt;
}

std::optional<SimAnswer> AnswerSdRecord(CSimTarget& target, CWireReader&) {
  return Block(0xA4, target.Channel().sdRecord);
}

std::optional<SimAnswer> SetSdRecord(CSimTarget& target, CWireReader& body) {
  ReadSettingsBlock(body, target.Channel().sdRecord);
  LogVerbose("%s: SD recording settings set", target.Label());
  return std::nullopt;
}

std::optional<SimAnswer> AnswerNasRecord(CSimTarget& target, CWireReader&) {
  return Block(0x93, target.Channel().nasRecord);
}

std::optional<SimAnswer> SetNasRecord(CSimTarget& target, CWireReader& body) {
  ReadSettingsBlock(body, target.Channel().nasRecord);
  LogVerbose("%s: NAS recording settings set", target.Label());
  return std::nullopt;
}

// Capacity, recorded duration and used space; the records-without-end flag is 0.
std::optional<SimAnswer> AnswerSdInfo(CSimTarget& target, CWireReader&) {
  const ChannelSettings& c = target.Channel();
  CWireWriter w;
  w.WriteU32(c.dwSdCapacityMB);
  w.WriteU32(c.dwSdRecordedDuration);
  w.WriteU32(c.dwSdUsedMB);
  w.WriteU8(0);
  return MakeAnswer(0xC5, w);
}

// Empties the card: result 0, or 1 when the camera has no SD card.
std::optional<SimAnswer> EmptySdCard(CSimTarget& target, CWireReader&) {
  CWireWriter w;
  if (!target.Camera().bHasSD) {
    LogVerbose("%s: SD card command without a card", target.Label());
    w.WriteU32(kResultNoCard);
    return MakeAnswer(0xC9, w);
  }
  target.Channel().dwSdUsedMB = 0;
  target.Channel().dwSdRecordedDuration = 0;
  LogVerbose("%s: SD card emptied", target.Label());
  w.WriteU32(kResultOk);
  return MakeAnswer(0xC9, w);
}

// 1 starts, 0 stops recording: the RecordFlag of later discovery answers becomes 1 or 0. Answered
// with the SD recording settings.
std::optional<SimAnswer> SwitchSdRecording(CSimTarget& target, CWireReader& body) {
  target.RecordFlag() = body.ReadU8() != 0 ? 1 : 0;
  LogVerbose("%s: SD recording %s", target.Label(), target.RecordFlag() ? "started" : "stopped");
  return Block(0xA7, target.Channel().sdRecord);
}

std::optional<SimAnswer> AnswerMail(CSimTarget& target, CWireReader&) {
  CWireWriter w;
  WriteMail(w, target.Channel().mail);
  return MakeAnswer(0x99, w);
}

std::optional<SimAnswer> SetMail(CSimTarget& target, CWireReader& body) {
  target.Channel().mail = ReadMail(body);
  LogVerbose("%s: e-mail settings set, %zu recipients", target.Label(),
             target.Channel().mail.recipients.size());
  CWireWriter w;
  w.WriteU8(0);
  return MakeAnswer(0x98, w);
}

std::optional<SimAnswer> AnswerDo(CSimTarget& target, CWireReader&) {
  CWireWriter w;
  w.WriteU8(target.Channel().byDo);
  w.WriteU8(target.Channel().bySms);
  return MakeAnswer(0x9B, w);
}

std::optional<SimAnswer> SetDo(CSimTarget& target, CWireReader& body) {
  target.Channel().byDo = body.ReadU8();
  target.Channel().bySms = body.ReadU8();
  LogVerbose("%s: DO 0x%02X, SMS 0x%02X", target.Label(), target.Channel().byDo, target.Channel().bySms);
  return std::nullopt;
}

std::optional<SimAnswer> AnswerFrameRange(CSimTarget& target, CWireReader&) {
  const std::vector<uint8_t>& rates = target.Channel().frameRates;
  CWireWriter w;
  w.WriteU8(static_cast<uint8_t>(rates.size()));
  w.WriteBytes(rates);
  return MakeAnswer(0xE8, w);
}

// Operation 0 asks; 1 sets FTP address, port, alarm target, user and password. Answered with the
// operation, address, port and target.
std::optional<SimAnswer> AnswerSnapshotAccount(CSimTarget& target, CWireReader& body) {
  SnapshotAccount& a = target.Channel().snapshotAccount;
  uint8_t byOperation = body.ReadU8();
  if (byOperation == 1) {
    a.dwFtpAddress = body.ReadU32();
    a.usFtpPort = body.ReadU16();
    a.byAlarmTarget = body.ReadU8();
    body.ReadBytes(2 * 32);  // FTP user and password: no answer shows them
    LogVerbose("%s: snapshot account set (FTP port %u, alarm target %u)", target.Label(), a.usFtpPort,
               a.byAlarmTarget);
  }
  CWireWriter w;
  w.WriteU8(byOperation);
  w.WriteU32(a.dwFtpAddress);
  w.WriteU16(a.usFtpPort);
  w.WriteU8(a.byAlarmTarget);
  return MakeAnswer(0xE7, w);
}

}  // namespace camsim
