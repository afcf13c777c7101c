// The record-query requests: header and body of each, handed to the reliable layer.
#include "log/DebugLog.h"
#include "protocol/MSCmd.h"
#include "protocol/MSCmdPacket.h"

// Each word becomes a u32 after the header; an empty list sends a header-only packet of 16 bytes.
void CMSCmd::SendWords(uint32_t dwDVIPID, uint8_t byCode, std::initializer_list<uint32_t> words) {
  CMSRequestPacket request(byCode);
  for (uint32_t dwWord : words) request.Body().WriteU32(dwWord);
  Send(dwDVIPID, request.Data(), request.Length());
}

// The body is the constant 1 followed by the camera id, which makes 24 bytes in all.
void CMSCmd::SendGetRecTime(uint32_t dwDVIPID) { SendWords(dwDVIPID, MS_GET_REC_TIME, {1, dwDVIPID}); }

void CMSCmd::SendGetRecHour(uint32_t dwDVIPID, uint32_t dwDate) {
  SendWords(dwDVIPID, MS_GET_REC_HOUR, {dwDVIPID, dwDate, 0});
}

void CMSCmd::SendGetRecMinute(uint32_t dwDVIPID, uint32_t dwDate, uint32_t dwHour) {
  SendWords(dwDVIPID, MS_GET_REC_MINUTE, {dwDVIPID, 0, dwDate, dwHour});
}

void CMSCmd::SendGetRecDate(uint32_t dwDVIPID) {
  DisabledTrace("ipcam: SendGetRecDate %d", dwDVIPID);
  SendWords(dwDVIPID, MS_GET_REC_DATE, {dwDVIPID});
}

void CMSCmd::SendStartRecordStream(uint32_t dwDVIPID, uint32_t dwMode, uint8_t bySpeed, uint32_t dwStartTime,
                                   uint32_t dwEndTime) {
  // The body is 4 + 1 + 1 + 4 + 4 + 4 + 4 = 22 bytes, written with zero words beside both times.
  CMSRequestPacket request(MS_START_RECORD_STREAM);
  CPacket& body = request.Body();
  body.WriteU32(dwMode);
  body.WriteU8(0);
  body.WriteU8(bySpeed);
  body.WriteU32(dwStartTime);
  body.WriteU32(0);
  body.WriteU32(dwEndTime);
  body.WriteU32(0);
  Send(dwDVIPID, request.Data(), request.Length());
}

void CMSCmd::SendStopRecordStream(uint32_t dwDVIPID) { SendWords(dwDVIPID, MS_STOP_RECORD_STREAM, {}); }

void CMSCmd::SendPlayPause(uint32_t dwDVIPID) { SendWords(dwDVIPID, MS_PLAY_PAUSE, {}); }

void CMSCmd::SendPlayResume(uint32_t dwDVIPID) { SendWords(dwDVIPID, MS_PLAY_RESUME, {}); }

void CMSCmd::SendPlayAudio(uint32_t dwDVIPID, bool bOn) {
  // true is sent as the u32 1 and false as 0.
  SendWords(dwDVIPID, MS_PLAY_AUDIO, {bOn ? 1u : 0u});
}

void CMSCmd::SendPlaySpeed(uint32_t dwDVIPID, uint8_t bySpeed) {
  CMSRequestPacket request(MS_PLAY_SPEED);
  // The speed is written as one byte, not as a u32 word.
  request.Body().WriteU8(bySpeed);
  Send(dwDVIPID, request.Data(), request.Length());
}

void CMSCmd::SendNextFrame(uint32_t dwDVIPID) { SendWords(dwDVIPID, MS_NEXT_FRAME, {}); }

void CMSCmd::SendPlaybackSetupA(uint32_t dwDVIPID, uint32_t dwFlag) {
  SendWords(dwDVIPID, MS_PLAYBACK_SETUP_A, {dwFlag});
}

void CMSCmd::SendPlaybackSetupB(uint32_t dwDVIPID, uint32_t dwFlag) {
  SendWords(dwDVIPID, MS_PLAYBACK_SETUP_B, {dwFlag});
}

// Bypasses the reliable queue: the packet has no transfer sequence, no resend and no ack. After
// the 16-byte header, 1264 bytes remain; the count and the maximum take 8, leaving room for 314
// sequences.
void CMSCmd::SendRecordDataAck(uint32_t dwDVIPID, std::span<const uint32_t> sendSeqs,
                               uint32_t dwMaxContinuousAck) {
  CMSRequestPacket request(MS_RECORD_DATA_ACK);
  CPacket& body = request.Body();
  try {
    body.WriteU32(static_cast<uint32_t>(sendSeqs.size()));
    for (uint32_t uSendSeq : sendSeqs) body.WriteU32(uSendSeq);
    body.WriteU32(dwMaxContinuousAck);
  } catch (const CParserException&) {
    VLOG(1, "CMSCmd::SendRecordDataAck: %zu sequences do not fit into one packet, not sent", sendSeqs.size());
    return;
  }
  m_sender.SendEnvelope(MS_ENVELOPE_DATA_ACK, request.Data(), request.Length(), dwDVIPID);
}
