#pragma once
// The record-query engine: which days, hours and minutes a camera's SD card holds, its recording
// time range, and the control of a record stream. Its packets travel inside online command
// envelopes. Requests go over a small reliable layer: per camera one numbered request in flight,
// acknowledged by the camera, sent at most 4 times at least 800 ms apart, then dropped silently.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <initializer_list>
#include <map>
#include <memory>
#include <span>
#include <vector>

#include "protocol/DatagramContext.h"
#include "protocol/EngBase.h"

class CEngCmd;
class CPacket;

// Carries the engine's envelopes (online code and body) to a camera.
class IEnvelopeSender {
 public:
  virtual ~IEnvelopeSender() = default;
  virtual void SendEnvelope(uint8_t byCode, const uint8_t* pBody, size_t nLength, uint32_t dwDVIPID) = 0;
};

class CMSCmd final : public CEngBase {
 public:
  static constexpr uint32_t RESEND_INTERVAL_MS = 800;
  static constexpr int MAX_SENDS = 4;
  static constexpr uint32_t NO_SEQUENCE = 0xFFFFFFFF;

  // Sends through the online engine.
  CMSCmd(CEventLoop& loop, CEngCmd& engCmd);
  CMSCmd(CEventLoop& loop, IEnvelopeSender& sender);
  ~CMSCmd() override;

  // The engine of the current application context (defined with the context).
  static CMSCmd& Instance();

  // Requests; "camera id" is the camera's dwDVIPID. Times are record times, dates yyyymmdd.
  void SendGetRecTime(uint32_t dwDVIPID);
  void SendGetRecHour(uint32_t dwDVIPID, uint32_t dwDate);
  void SendGetRecMinute(uint32_t dwDVIPID, uint32_t dwDate, uint32_t dwHour);
  void SendGetRecDate(uint32_t dwDVIPID);
  void SendStartRecordStream(uint32_t dwDVIPID, uint32_t dwMode, uint8_t bySpeed, uint32_t dwStartTime,
                             uint32_t dwEndTime);
  void SendStopRecordStream(uint32_t dwDVIPID);
  void SendPlayPause(uint32_t dwDVIPID);
  void SendPlayResume(uint32_t dwDVIPID);
  void SendPlayAudio(uint32_t dwDVIPID, bool bOn);
  void SendPlaySpeed(uint32_t dwDVIPID, uint8_t bySpeed);
  void SendNextFrame(uint32_t dwDVIPID);
  void SendPlaybackSetupA(uint32_t dwDVIPID, uint32_t dwFlag);
  void SendPlaybackSetupB(uint32_t dwDVIPID, uint32_t dwFlag);
  // Not queued: one packet at once in an envelope of code 0x44.
  void SendRecordDataAck(uint32_t dwDVIPID, std::span<const uint32_t> sendSeqs, uint32_t dwMaxContinuousAck);

  // Sends the head request of every camera whose last send lies more than 800 ms back.
  void Pump();

  // Envelopes of codes 0x59, 0xD9 and 0xC4 from the online engine's dispatch; others are ignored.
  // Throws CParserException when a 0x59 or 0xD9 body is too short for its transfer sequence.
  void OnEnvelope(const DatagramContext& ctx, uint8_t byCode);
  void OnReliablePacket(const uint8_t* pBody, size_t nLength, uint32_t dwDVIPID);
  void OnTransferAck(const uint8_t* pBody, size_t nLength, uint32_t dwDVIPID);
  void Dispatch(const uint8_t* pPacket, size_t nLength, uint32_t dwDVIPID);

  // Requests of the camera not yet acknowledged or dropped, the one in flight included.
  size_t PendingCount(uint32_t dwDVIPID) const;

 private:
  struct PendingRequest {
    uint32_t dwTransferSeq = 0;
    int nSendCount = 0;
    uint32_t dwLastSendTime = 0;  // GetTickCount of the last send; only read once nSendCount > 0
    std::vector<uint8_t> packet;
  };
  struct CameraTransfer {
    std::deque<PendingRequest> queue;
    uint32_t lastRecvSeq = NO_SEQUENCE;
    uint32_t nextSendSeq = 1;
    uint32_t dwDVIPID = 0;
  };
  struct AnswerContext {
    CPacket& body;
    uint32_t dwDVIPID;
    uint16_t usMsVersion;
  };
  using Handler = void (CMSCmd::*)(const AnswerContext& answer);
  struct HandlerEntry {
    uint8_t byCode;
    Handler pHandler;
  };
  static const HandlerEntry s_handlers[];

  void Send(uint32_t dwDVIPID, const uint8_t* pPacket, size_t nLength);
  // A request whose body is a row of u32 values.
  void SendWords(uint32_t dwDVIPID, uint8_t byCode, std::initializer_list<uint32_t> words);
  void SendHead(CameraTransfer& transfer, uint32_t dwNow);

  void OnGetRecDateResponse(const AnswerContext& answer);
  void OnGetRecHourResponse(const AnswerContext& answer);
  void OnGetRecMinuteResponse(const AnswerContext& answer);
  void OnRecordFinish(const AnswerContext& answer);
  void OnGetRecTimeResponse(const AnswerContext& answer);

  CEventLoop& m_loop;
  std::unique_ptr<IEnvelopeSender> m_pOwnedSender;
  IEnvelopeSender& m_sender;
  std::map<uint32_t, CameraTransfer> m_transfers;
};
